#pragma once

namespace pelio {

class EKOReadPageViewController;

// Keeps the data hub and the book's reading record on the page that is being read.
namespace ReadingPosition {

// For a page that has come to rest: counts it for the statistics, follows it and records it. The page after the end of
// the book and the back of a sheet are no places to return to, and are passed over.
void saveReadingProgressForPageViewController(const EKOReadPageViewController& page);

// Makes the page's chapter and progress the hub's.
void follow(const EKOReadPageViewController& page);
// Puts the hub's place into the reading record.
void saveCurrentBookmarkToReadingInfo();

} // namespace ReadingPosition
} // namespace pelio
