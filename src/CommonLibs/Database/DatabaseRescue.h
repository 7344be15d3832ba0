#pragma once

#include "Platform/System/Notification.h"

#include <QString>

#include <mutex>

namespace pelio {

// Posted on the main thread, with the name the damaged file is kept under, once a damaged shelf file has been set aside
// and a fresh one has taken its place.
inline constexpr Notification<QString> kShelfStartedAfresh{"Database.StartedAfresh"};

// Takes a damaged shelf file out of the way for good. The file is kept beside its old place under a name of its own,
// and a fresh file with every row that could still be read of it takes that place at once, however little that is: left
// where it was, a damaged file would keep every later start from saving anything. What the fresh shelf lacks comes back
// from the server and from the book files on the disk.
class DatabaseRescue {
public:
    explicit DatabaseRescue(QString path);

    // Before the database opens its file: a replacement that an earlier run began is finished, and whatever stands in
    // the file's place without being a whole database is set aside.
    void prepare();
    // Sets the damaged file aside behind a fresh one. False when no fresh file could be written, on a full disk for
    // instance; the damaged file is then where it was, for the next launch to try again.
    bool repair();

    // The name of the file that this run set aside last, or nothing. Safe on any thread.
    QString setAsideName() const;

private:
    QStringList setAsideFiles() const;
    void noteSetAside(const QStringList& before);

    QString m_path;
    // A damaged file may come to light in a write on a worker.
    mutable std::mutex m_mutex;
    QString m_setAsideName;
};

} // namespace pelio
