#pragma once

#include <QObject>

#include <functional>

namespace pelio {

// Downloads books as offline packages through the shared download manager, and unpacks them into their chapter
// directories. The outcome is kBookModelOfflineStatus: the shelf's book is then stored, or, after a package that could
// not be unpacked, not downloaded. Main thread only.
class PLVNovelOfflineManager : public QObject {
public:
    static PLVNovelOfflineManager& sharedInstance();

    // Queues the package of the whole book, or of its preview chapters. The completion, which may be empty, learns
    // whether that worked; the caller then sets the book's offline status to "downloading" and saves it. As the
    // completion is dropped with its owner, that is best done under processOwner().
    void addOfflineTaskWithBookID(const QString& bookID, bool isProbation, const QObject* owner,
                                  std::function<void(bool)> completion);

private:
    PLVNovelOfflineManager();

    void downloadTaskFinished(const QString& taskID);
};

} // namespace pelio
