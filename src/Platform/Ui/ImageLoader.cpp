/*
 * Serves pictures by address from memory, then from files, then from the network. Requests queue
 * under their address in m_waiters: the first one starts the work, later ones just join it, and
 * finish answers the whole queue at once. Loads read and decode on a background queue and come
 * back to the loader with the result, while cachedImage and store do their file work in the call
 * itself.
 */
#include "Platform/Ui/ImageLoader.h"

#include "Platform/System/AppPaths.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Files.h"
#include "Platform/System/Http.h"
#include "Platform/System/Queues.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QNetworkReply>

namespace pelio {
namespace {

constexpr qint64 kMegabyte = 1024 * 1024;
constexpr qint64 kMemoryLimit = 64 * kMegabyte;
constexpr qint64 kDiskLimit = 200 * kMegabyte;
constexpr qint64 kLargestDownload = 20 * kMegabyte;
constexpr Duration kDownloadTimeLimit = 30s;

QString directory() {
    return AppPaths::caches() + QStringLiteral("/Pictures");
}

// The hash gives a plain name of 40 hex digits, whatever length or characters the address has.
QString pathFor(const QString& url) {
    return directory() + u'/' + QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex();
}

QImage decode(const QByteArray& bytes) {
    QImage image = QImage::fromData(bytes);
    // Converts here, where loads are still in the background, to the formats that QPainter draws
    // fastest.
    if (!image.isNull())
        image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return image;
}

QImage readImage(const QString& path) {
    const auto bytes = readFile(path);
    return bytes ? decode(*bytes) : QImage();
}

void dropOldestFiles(const QString& path) {
    qint64 kept = 0;
    // The list runs from newest to oldest, so the files past the limit are the old ones. With
    // three files of 90 MB the total reaches 90, 180 and 270, and the third is removed.
    for (const QFileInfo& file : QDir(path).entryInfoList(QDir::Files, QDir::Time)) {
        kept += file.size();
        if (kept > kDiskLimit)
            QFile::remove(file.filePath());
    }
}

bool isWebAddress(const QString& url) {
    const QUrl parsed(url);
    return parsed.isValid() && (parsed.scheme() == u"http" || parsed.scheme() == u"https");
}

} // namespace

ImageLoader& ImageLoader::sharedInstance() {
    static auto* loader = new ImageLoader;
    return *loader;
}

ImageLoader::ImageLoader() : m_memory(kMemoryLimit) {
    Queue::background().run([path = directory()] { dropOldestFiles(path); });
}

void ImageLoader::load(const QString& url, QObject* owner, Completion completion) {
    QList<Waiter>& waiters = m_waiters[url];
    // finish skips waiters whose owner is null, so a request without an owner is given the loader
    // itself, which is not deleted.
    waiters.append({owner ? owner : this, std::move(completion)});
    if (waiters.size() > 1)
        return;

    // Even a known picture is delivered later, so the completion does not run inside this call.
    // Other kinds of address can still be answered from memory, where store may have put a
    // picture; otherwise they end with a null one.
    if (const QImage known = imageInMemory(url); !known.isNull() || !isWebAddress(url))
        return onMain(this, [=, this] { finish(url, known); });

    Queue::background().run(
        [path = pathFor(url)] { return readImage(path); }, this,
        [this, url](const QImage& stored) { stored.isNull() ? download(url, false) : finish(url, stored); });
}

void ImageLoader::loadFresh(const QString& url, QObject* owner, Completion completion) {
    QList<Waiter>& waiters = m_waiters[url];
    waiters.append({owner ? owner : this, std::move(completion)});
    if (waiters.size() > 1)
        return;
    if (!isWebAddress(url))
        return onMain(this, [=, this] { finish(url, {}); });
    download(url, true);
}

void ImageLoader::download(const QString& url, bool sendsCookies) {
    QNetworkRequest request{QUrl(url)};
    // Manual keeps Qt from adding cookies out of its jar to the request.
    if (!sendsCookies)
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    QNetworkReply* reply = startHttpGet(request);
    limitHttpDuration(reply, kDownloadTimeLimit);
    // Aborting also emits finished with an error, so the waiters of an oversized picture still get
    // their null image.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received) {
        if (received > kLargestDownload)
            reply->abort();
    });

    connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError)
            return finish(url, {});

        // The reply is read here, and the background work gets just the bytes. They are kept on
        // disk as they came, and only if they decode, so a broken answer is not stored.
        const auto decodeAndKeep = [bytes = reply->readAll(), path = pathFor(url)] {
            QImage image = decode(bytes);
            if (!image.isNull())
                writeFileAtomically(path, bytes);
            return image;
        };
        Queue::background().run(decodeAndKeep, this, [this, url](const QImage& image) { finish(url, image); });
    });
}

// The cache owns the new QImage and counts its bytes against the memory limit, dropping the least
// recently used pictures to make room.
void ImageLoader::remember(const QString& url, const QImage& image) {
    if (!image.isNull())
        m_memory.insert(url, new QImage(image), image.sizeInBytes());
}

void ImageLoader::finish(const QString& url, const QImage& image) {
    // Remembering comes first, so that a completion that asks for the same address finds the
    // picture in memory.
    remember(url, image);
    // take empties the entry before the completions run; a request made by one of them then starts
    // a new load instead of joining a finished one.
    for (const Waiter& waiter : m_waiters.take(url)) {
        if (waiter.owner && waiter.completion)
            waiter.completion(image);
    }
}

QImage ImageLoader::imageInMemory(const QString& url) const {
    const QImage* image = m_memory.object(url);
    return image ? *image : QImage();
}

QImage ImageLoader::cachedImage(const QString& url) {
    QImage image = imageInMemory(url);
    if (image.isNull()) {
        // Reads and decodes on the calling thread, which waits for the disk.
        image = readImage(pathFor(url));
        remember(url, image);
    }
    return image;
}

bool ImageLoader::isCached(const QString& url) const {
    return m_memory.contains(url) || QFile::exists(pathFor(url));
}

void ImageLoader::store(const QString& url, const QImage& image) {
    remember(url, image);
    // The file holds PNG data here, not the bytes of a download; decode tells the format from the
    // contents.
    QBuffer encoded;
    if (image.save(&encoded, "PNG"))
        writeFileAtomically(pathFor(url), encoded.data());
}

void ImageLoader::remove(const QString& url) {
    m_memory.remove(url);
    removePath(pathFor(url));
}

qint64 ImageLoader::diskSize() const {
    qint64 bytes = 0;
    for (const QFileInfo& file : QDir(directory()).entryInfoList(QDir::Files))
        bytes += file.size();
    return bytes;
}

void ImageLoader::clearMemory() {
    m_memory.clear();
}

void ImageLoader::clearDisk() {
    removePath(directory());
}

} // namespace pelio
