#pragma once

#include <QString>

namespace pelio {

// Copies what can still be read of a damaged database into a new file: the rows of each key-value table one by one,
// stepping over unreadable pages, except a book's catalogue, which is taken whole or not at all because half a
// catalogue would pass for a whole one. A file whose header is destroyed is read with a header made afresh.
void salvageDatabase(const QString& damagedPath, const QString& freshPath);

// Whether the table holds a book's catalogue.
bool isCatalogueTable(const QString& table);

} // namespace pelio
