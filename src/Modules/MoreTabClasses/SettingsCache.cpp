#include "Modules/MoreTabClasses/SettingsCache.h"

#include "Content/Download/PLVDownloadManager.h"
#include "Platform/System/AppPaths.h"
#include "Platform/System/Queues.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QPointer>
#include <QSet>

#include <optional>

namespace pelio::SettingsCache {
namespace {

constexpr double kBytesPerMegabyte = 1024.0 * 1024.0;
constexpr auto kAllEntries = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

std::optional<double> measured;

// Every entry at every depth, directories with their own size. Links count as themselves and are not followed, so
// nothing outside the directory is measured or removed.
double megabytesBelow(const QString& root) {
    qint64 bytes = 0;
    for (QDirIterator it(root, kAllEntries, QDirIterator::Subdirectories); it.hasNext();) {
        const QFileInfo entry(it.next());
        if (!entry.isSymLink())
            bytes += entry.size();
    }
    return static_cast<double>(bytes) / kBytesPerMegabyte;
}

// True when nothing below `path` had to stay.
bool removeBelow(const QString& path, const QSet<QString>& kept) {
    bool removedAll = true;
    for (const QFileInfo& entry : QDir(path).entryInfoList(kAllEntries)) {
        const QString entryPath = entry.absoluteFilePath();
        if (kept.contains(entryPath)) {
            removedAll = false;
        } else if (entry.isDir() && !entry.isSymLink()) {
            if (removeBelow(entryPath, kept))
                QDir().rmdir(entryPath);
            else
                removedAll = false;
        } else {
            QFile::remove(entryPath);
        }
    }
    return removedAll;
}

QSet<QString> absolutePaths(const QStringList& paths) {
    QSet<QString> absolute;
    for (const QString& path : paths)
        absolute.insert(QFileInfo(path).absoluteFilePath());
    return absolute;
}

} // namespace

double cacheSize() {
    if (!measured)
        measured = megabytesBelow(AppPaths::caches());
    return *measured;
}

void clearCache(const QObject* owner, std::function<void()> done) {
    const QString root = AppPaths::caches();
    const QSet<QString> kept = absolutePaths(PLVDownloadManager::sharedInstance().filesInUse());
    Queue::background().run([root, kept] { removeBelow(root, kept); }, processOwner(),
                            [owner = QPointer<QObject>(const_cast<QObject*>(owner)), done = std::move(done)] {
                                // Cleared, the cache reads empty for the rest of the run, whatever stayed or came
                                // since.
                                measured = 0;
                                if (owner)
                                    done();
                            });
}

} // namespace pelio::SettingsCache
