#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pelio {

// How one table of a damaged database is copied into the fresh file.
struct SalvagedTable {
    // The statement that makes the table in the fresh file. Rows are read by the columns that it gives the table, in
    // their order, and by their row ids, which are always kept.
    QString definition;
    // The statements that make its indexes, run once its rows are in, so that the copy is used without building them
    // first. One that fails is left out.
    QStringList indexes;
    // A table of which half would pass for the whole is taken whole or not at all.
    bool isWholeOrNothing = false;
};

// What a salvage kept, beside what the damaged file shows that it held.
struct SalvageCount {
    qint64 keptRows = 0;
    // The rows of the tables of the plan found on its pages, whether they could be kept or not.
    qint64 shownRows = 0;
    // The pages that its header counts, and those that it has.
    qint64 toldPages = 0;
    qint64 foundPages = 0;
    // Whether the log beside the file was left unread, as one that is not the file's own.
    bool isLogLeftOut = false;
};

// Whether a salvage kept enough to take the damaged file's place: at least half of the rows that the file shows, and
// from at least half of the pages that its header counts. A file that shows nothing loses nothing.
bool keepsEnough(const SalvageCount& count);

struct SalvagePlan {
    // What becomes of a table of the damaged file, by its name; nothing leaves it behind.
    std::function<std::optional<SalvagedTable>(const QString& table)> table;
    // A table of the owner's own, made whatever the damaged schema says: when that schema cannot lead to its rows,
    // every page's rows that fit it are taken for its own.
    QString ownTable;
    // A table whose rows are only ever added, each under a row id of its own: a log whose view of it lacks a row that
    // the file alone shows is older than the file, or another file's, and is not read.
    QString appendOnlyTable;
    // Whether what was kept may take the damaged file's place.
    std::function<bool(const SalvageCount&)> isEnough = keepsEnough;
};

// The plan for the app's key-value tables: a book's catalogue is taken whole or not at all, because half a catalogue
// would pass for a whole one.
SalvagePlan keyValueSalvagePlan();

// Copies what can still be read of a damaged database, and of its write-ahead log, into a new file, table by table as
// the plan says. A table is copied by SQLite when it reads whole; otherwise its rows are read by hand, through its
// tree, each page once, and then from every page of the file: a table whose tree is broken gets the rows of the pages
// that no tree reaches, when it is the owner's own or the only broken one that they fit. The damaged file and its log
// are only read, through a copy where SQLite reads them, cut or padded to whole pages. The schema is read past the
// entries that SQLite cannot make sense of, and by hand when it cannot be read at all. A file whose header is
// destroyed is read with a header made afresh. The log names the tables and the row ids that could not be kept.
// Nothing when the fresh file could not be written.
std::optional<SalvageCount> salvageDatabase(const QString& damagedPath, const QString& freshPath,
                                            const SalvagePlan& plan);

// Whether the log beside the database at `path` is the file's own, as the table that only ever grows tells (see
// SalvagePlan::appendOnlyTable); true when there is no log, or nothing to tell by.
bool isOwnLogOf(const QString& path, const QString& appendOnlyTable, const QString& definition);

enum class Replacement {
    Replaced,
    // Too little could be read, as the plan judges it; the damaged file is left where it was.
    KeptTooLittle,
    // No copy could be written; the damaged file is left where it was.
    NotWritten,
};

// Puts what can be read of the damaged database at `path` in its place. The damaged file is kept beside it as
// "<name>.damaged" (numbered if taken), with its log as "<that>-wal". The copy is made whole under a name of its own
// and only then takes the place of the damaged file, so that a process killed at any point leaves either the damaged
// file where it was or a whole copy that finishDatabaseReplacement() puts in its place. `count`, when given, tells
// what the salvage kept.
Replacement replaceDamagedDatabase(const QString& path, const SalvagePlan& plan, SalvageCount* count = nullptr);

// Ends a replacement that an earlier process began and did not finish. True when there was none, or once it is done.
bool finishDatabaseReplacement(const QString& path);

// Whether the database file at `path` ends in part of a page, as a copy that stopped early does. SQLite reads the
// missing bytes of the last page as zeros and does not count it as damage.
bool endsInPartOfAPage(const QString& path);

// Whether damaged files that a replacement set aside lie beside `path`.
bool hasSetAsideDatabase(const QString& path);

// Whether the table holds a book's catalogue.
bool isCatalogueTable(const QString& table);

} // namespace pelio
