#pragma once

#include <QString>

#include <optional>

namespace pelio::server {

// What the files of the database at `path` show before SQLite opens them, read and never written: SQLite acts on some
// of them by itself as it opens the file, before any check of ours could see what it did.
//
// - A rollback journal beside the file. The server only ever writes a write-ahead log, and SQLite would copy the
//   journal's older pages over the file at once.
// - A write-ahead log in which commits that carry its current salts follow a frame that fails its checksum. SQLite
//   ends the log at the first frame that fails, and would drop every commit after it without a word. So does a log
//   whose header fails its check while commits of its own follow: SQLite would read it as empty.
// - A file that ends in part of a page, as a copy that stopped early does: SQLite reads the missing bytes as zeros.
//
// Each gives what is wrong, in a sentence that names the file, or nothing when the files may be opened. When the files
// may be opened but SQLite will leave out the log's last commit, whose last frame fails its checksum as a frame that a
// crash cut short does, `leftOut` says so and names the frames.
std::optional<QString> damageBeforeOpening(const QString& path, std::optional<QString>* leftOut = nullptr);

// The first of the database's files at `path` (the file, its log, its -shm and its journal) that lies there as
// something other than a plain file: a symbolic link, which SQLite would follow wherever it points, or a pipe, device
// or socket, whose reading could wait for ever. Nothing when each is a plain file or is not there.
std::optional<QString> irregularFileAmong(const QString& path);

// The page count that the header of the database at `path` gives, when SQLite would take it over the file's size and
// it differs from that size; nothing otherwise. Whole rows are all that the count could have lost track of.
std::optional<qint64> misleadingPageCount(const QString& path);

} // namespace pelio::server
