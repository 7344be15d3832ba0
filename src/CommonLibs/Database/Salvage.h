#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace pelio {

// How one table of a damaged database is copied into the fresh file.
struct SalvagedTable {
    // The statement that makes the table in the fresh file.
    QString definition;
    // Its columns as a select list, without the row id, which is always kept.
    QString columns;
    // A table of which half would pass for the whole is taken whole or not at all.
    bool isWholeOrNothing = false;
};
// What becomes of a table of the damaged file, by its name; nothing leaves it behind.
using SalvagePlan = std::function<std::optional<SalvagedTable>(const QString& table)>;

// Copies what can still be read of a damaged database into a new file, table by table as the plan says: each table's
// rows one by one, stepping over unreadable pages, unless the plan takes it whole or not at all. The log names the
// tables and the row ids that could not be kept. A file whose header is destroyed is read with a header made afresh.
void salvageDatabase(const QString& damagedPath, const QString& freshPath, const SalvagePlan& plan);

// The same for the app's key-value tables: a book's catalogue is taken whole or not at all, because half a catalogue
// would pass for a whole one.
void salvageDatabase(const QString& damagedPath, const QString& freshPath);

// Whether the table holds a book's catalogue.
bool isCatalogueTable(const QString& table);

} // namespace pelio
