#pragma once

#include "CommonLibs/Models/BookTypes.h"

// The state in which each of the current user's books was last announced, so that no update is announced twice.
namespace pelio::ReportedUpdates {

bool isNews(const PLVBookModel& book);
void record(const BookList& books);

} // namespace pelio::ReportedUpdates
