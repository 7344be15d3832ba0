#pragma once

#include "CommonLibs/Models/BookTypes.h"

#include <QSet>
#include <QString>

// The files of imported books, in the user's local-book directory.
namespace pelio::LocalBookFiles {

enum class Transfer { Move, Copy };

// The name under which a file is stored, which is also its book's id.
QString storedName(const QString& path);

// Brings the file and its cover in and gives a new model for it. Null, with nothing changed, when it is not a book or
// cannot be stored.
BookPtr import(const QString& path, Transfer transfer);

void discard(const PLVBookModel& book);

// Books whose files lie in the user's directory although the shelf knows none of them, as after a database that was
// lost: new models for those that can be opened, named after what the file says about itself. `known` holds the ids
// of the books the shelf has, or has seen deleted.
BookList strayBooks(const QString& userId, const QSet<QString>& known);

// Books imported before the device had a user id go, with their reading records, to the user it then gets.
void adoptFromDefaultUser(const QString& userId);
// Adopted files keep their old names for the rest of that run, as the reader may have one open. This removes them.
void discardAdoptedFiles();

} // namespace pelio::LocalBookFiles
