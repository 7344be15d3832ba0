#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>

#include <functional>

namespace pelio {

// Fetches http and https pictures and keeps them in memory and on disk. Requests for one address share one download;
// failures are not remembered, so asking again tries again.
class ImageLoader : public QObject {
public:
    using Completion = std::function<void(const QImage&)>; // a null image on failure

    static ImageLoader& sharedInstance();

    // The completion runs once, later, on the main thread, unless the owner has gone. The download goes on regardless.
    // No cookies go with the request.
    void load(const QString& url, QObject* owner, Completion completion);
    // The same, past the caches and with the cookies of the signed-in sessions: for a picture that may change under
    // the same address and that a session may decide. What arrives is kept.
    void loadFresh(const QString& url, QObject* owner, Completion completion);

    QImage imageInMemory(const QString& url) const;
    QImage cachedImage(const QString& url); // from memory or else from disk, now
    bool isCached(const QString& url) const;
    void store(const QString& url, const QImage& image);
    void remove(const QString& url);

    qint64 diskSize() const; // bytes
    void clearMemory();
    void clearDisk();

private:
    struct Waiter {
        QPointer<QObject> owner;
        Completion completion;
    };

    ImageLoader();
    // Only a fresh load takes the session's cookies along; a picture kept for everyone needs none.
    void download(const QString& url, bool sendsCookies);
    void remember(const QString& url, const QImage& image);
    void finish(const QString& url, const QImage& image);

    QCache<QString, QImage> m_memory;
    QHash<QString, QList<Waiter>> m_waiters;
};

} // namespace pelio
