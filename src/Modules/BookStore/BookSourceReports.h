#pragma once

#include "CommonLibs/Statistics/Statistics.h"

#include <functional>

// The statistics of where the user found a book. They wait three seconds, by when the book has reached the shelf, and
// outlive the screen that asked for them.
namespace pelio {

// Binds the book to the source that the store named last, and hands that to `report` if it is known.
void reportBookSourceLater(const QString& bookId, std::function<void(const StatExtras& source)> report);
// The same, ending in one click that carries the source.
void reportBookSourceLater(const QString& bookId, const QString& click, const QString& page);

} // namespace pelio
