#pragma once

#include "Content/ReaderData/EKODataManagerDelegate.h"

namespace pelio {

// Puts the book on the shelf if need be, and starts its offline package or continues the one that it has. `view`, which
// may be null, then follows the download. The completion runs exactly once.
void downloadWholeBook(const BookPtr& book, PLVDownloadItemDelegate* view, const BookDownloadHandlers& handlers);

// Stores the chapters one by one, and tells the statistics whether every one of them was fetched.
void downloadChapters(const BookPtr& book, const QStringList& chapterIds);

// Fetches the chapters around the one being read, shortly after it: more of them on Wi-Fi, none without a network.
void preloadChaptersAround(const BookPtr& book, qint64 index);

} // namespace pelio
