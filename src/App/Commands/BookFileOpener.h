#pragma once

#include <QString>

namespace pelio {

enum class BookOpening {
    FromShelf, // the shelf comes forward and the book's cover swings open
    AtOnce,    // the reader is the first screen there is, with the shelf waiting behind it
};

// Puts a copy of a book file on the shelf and opens it where its reader left off, or says why it cannot.
void importAndOpenBook(const QString& path, BookOpening opening = BookOpening::FromShelf);

} // namespace pelio
