#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace pelio {

// How one table of a damaged database is copied into the fresh file.
struct SalvagedTable {
    // The statement that makes the table in the fresh file.
    QString definition;
    // Its columns as a select list, in the order in which the table defines them, without the row id, which is always
    // kept.
    QString columns;
    // A table of which half would pass for the whole is taken whole or not at all.
    bool isWholeOrNothing = false;
};
// What becomes of a table of the damaged file, by its name; nothing leaves it behind.
using SalvagePlan = std::function<std::optional<SalvagedTable>(const QString& table)>;

// The plan for the app's key-value tables: a book's catalogue is taken whole or not at all, because half a catalogue
// would pass for a whole one.
SalvagePlan keyValueSalvagePlan();

// Copies what can still be read of a damaged database, and of its write-ahead log, into a new file, table by table as
// the plan says. Rows are read through each table's tree, stepping over pages that cannot be read, and then from every
// page of the file: a table whose tree is broken gets the rows of the pages that no tree reaches, when it is the only
// broken one that they fit. The damaged file and its log are only read, through a copy where SQLite reads them. The
// log names the tables and the row ids that could not be kept. A file whose header is destroyed is read with a header
// made afresh. False when the fresh file could not be written.
bool salvageDatabase(const QString& damagedPath, const QString& freshPath, const SalvagePlan& plan);

// Puts what can be read of the damaged database at `path` in its place. The damaged file is kept beside it as
// "<name>.damaged" (numbered if taken), with its log as "<that>-wal". The copy is made whole under a name of its own
// and only then takes the place of the damaged file, so that a process killed at any point leaves either the damaged
// file where it was or a whole copy that finishDatabaseReplacement() puts in its place. False when no copy could take
// its place; the damaged file is then where it was.
bool replaceDamagedDatabase(const QString& path, const SalvagePlan& plan);

// Ends a replacement that an earlier process began and did not finish. True when there was none, or once it is done.
bool finishDatabaseReplacement(const QString& path);

// Whether damaged files that a replacement set aside lie beside `path`.
bool hasSetAsideDatabase(const QString& path);

// Whether the table holds a book's catalogue.
bool isCatalogueTable(const QString& table);

} // namespace pelio
