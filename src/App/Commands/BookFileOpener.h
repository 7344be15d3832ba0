#pragma once

#include <QString>

namespace pelio {

// Puts a copy of a book file on the shelf and opens it where its reader left off, or says why it cannot.
void importAndOpenBook(const QString& path);

} // namespace pelio
