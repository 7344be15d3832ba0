#include "CommonLibs/Database/DatabaseRescue.h"

#include "CommonLibs/Database/Salvage.h"
#include "Platform/System/Files.h"
#include "Platform/System/Log.h"
#include "Platform/System/Queues.h"

#include <QDir>
#include <QFileInfo>

namespace pelio {

DatabaseRescue::DatabaseRescue(QString path) : m_path(std::move(path)) {}

void DatabaseRescue::prepare() {
    const QStringList before = setAsideFiles();
    // Whatever stands in the database's place is kept aside, and the app saves in a new file.
    if (QFileInfo(m_path).isDir())
        setAsideDamagedFile(m_path);
    // A copy of a damaged file that was made whole before the app was stopped takes its place now.
    finishDatabaseReplacement(m_path);
    noteSetAside(before);
    // SQLite reads the missing end of a file that stopped early as zeros, and does not count that as damage.
    if (endsInPartOfAPage(m_path))
        repair();
}

bool DatabaseRescue::repair() {
    const QStringList before = setAsideFiles();
    SalvagePlan plan = keyValueSalvagePlan();
    // The damaged file is kept whole whatever is read of it, so the fresh one may take its place with any part.
    plan.isEnough = {};
    if (replaceDamagedDatabase(m_path, plan) != Replacement::Replaced) {
        Log::error("Database", QString("%1 could not be set aside; it is tried again at the next launch").arg(m_path));
        return false;
    }
    noteSetAside(before);
    return true;
}

QString DatabaseRescue::setAsideName() const {
    const std::lock_guard lock(m_mutex);
    return m_setAsideName;
}

QStringList DatabaseRescue::setAsideFiles() const {
    const QFileInfo file(m_path);
    QStringList names = QDir(file.path()).entryList({file.fileName() + ".damaged*"}, QDir::AllEntries | QDir::Hidden);
    names.removeIf([](const QString& name) { return name.endsWith("-wal"); });
    return names;
}

void DatabaseRescue::noteSetAside(const QStringList& before) {
    for (const QString& name : setAsideFiles()) {
        if (before.contains(name))
            continue;
        {
            const std::lock_guard lock(m_mutex);
            m_setAsideName = name;
        }
        Log::warning("Database", QString("The shelf starts afresh; the damaged file is kept as %1").arg(name));
        onMain(processOwner(), [name] { kShelfStartedAfresh.post(name); });
    }
}

} // namespace pelio
