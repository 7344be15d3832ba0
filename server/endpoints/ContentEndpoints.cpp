#include "server/Site.h"
#include "server/ZipWriter.h"

#include <QJsonArray>
#include <QMessageAuthenticationCode>
#include <QUuid>

#include <algorithm>

namespace pelio::server {
namespace {

constexpr int kOk = 200;
constexpr int kBadSignature = 302;
constexpr int kForbidden = 403;
constexpr int kNotFound = 404;
// The catalogue's "disType" of a book whose chapters are also sold in batches.
constexpr int kSoldInBatches = 3;

constexpr QLatin1StringView kChapterPath{"/content/chapter"};
constexpr QLatin1StringView kPackagePath{"/content/package/"};
constexpr QLatin1StringView kPreviewPackage{"1"};
constexpr QLatin1StringView kWholePackage{"2"};

// The key of the server's own that seals the package and chapter addresses it hands out, made the first time one is
// needed.
QByteArray packageKey(Site& site) {
    constexpr const char* kSecrets = "secrets";
    QString key = site.store().get(kSecrets, "packages").value("key").toString();
    if (key.isEmpty()) {
        key = QUuid::createUuid().toString(QUuid::Id128) + QUuid::createUuid().toString(QUuid::Id128);
        site.store().put(kSecrets, "packages", {{"key", key}});
    }
    return key.toLatin1();
}

// The seal of a package's name: whoever has not been given the address cannot make it, even knowing a buyer's id.
QString packageSeal(Site& site, const QString& name) {
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(name.toUtf8(), packageKey(site), QCryptographicHash::Sha256).toHex().left(32));
}

// The seal of a reader's chapter files, which the catalogue gives to the device logged in as that reader. An address
// cannot carry the login's serial, which no address should hold, so it carries this.
QString chapterSeal(Site& site, const QString& userId) {
    return packageSeal(site, "chapters|" + userId);
}

Response refusal(const Site& site, int state) {
    return site.protocol().scrambled({{"state", state}});
}

// A paid chapter says how its book is sold.
int payStatus(const Book& book, const Chapter& chapter) {
    return chapter.isPaid ? std::max(static_cast<int>(book.payMode), 0) : 0;
}

// The chapters that a catalogue request asks for: a range, those that are new to the client, or all.
QList<Chapter> wantedChapters(const Book& book, const Request& request) {
    if (request.params.contains("chapterId")) {
        const Chapter* first = book.chapter(request.param("chapterId"));
        const qsizetype count = std::max(request.param("getNum").toInt(), 0);
        return first ? book.chapters.mid(first - book.chapters.constData(), count) : QList<Chapter>();
    }

    const qsizetype known = request.param("chapterNum").toLongLong();
    const qint64 knownTime = request.param("anyUpTime").toLongLong();
    QList<Chapter> chapters;
    for (qsizetype i = 0; i < book.chapters.size(); ++i) {
        if (i >= known || book.chapters[i].updateTime > knownTime)
            chapters.append(book.chapters[i]);
    }
    return chapters;
}

QJsonArray chapterList(Site& site, const QString& userId, const Book& book, const QList<Chapter>& chapters) {
    QHash<QString, int> orders;
    for (const Chapter& chapter : book.chapters)
        orders.insert(chapter.id, static_cast<int>(orders.size()) + 1);

    const Purchases::Owned owned = site.purchases().ownedOf(userId, book.id);
    QMap<int, QJsonArray> byVolume;
    for (const Chapter& chapter : chapters) {
        byVolume[chapter.volume].append(QJsonObject{
            {"chapterId", chapter.id},
            {"chapterName", chapter.name},
            {"chapterOrdid", orders.value(chapter.id)},
            {"payStatus", payStatus(book, chapter)},
            // A chapter of a book sold whole costs the book.
            {"chapterPrice", book.payMode == PayMode::WholeBook && chapter.isPaid ? book.price : chapter.price},
            {"wordCount", chapter.wordCount()},
            {"chapterUpdateTime", chapter.updateTime},
            {"isBuy", chapter.isPaid && owned.has(chapter.id)},
        });
    }

    QJsonArray volumes;
    for (const auto& [index, list] : byVolume.asKeyValueRange()) {
        const Volume volume = book.volumes.value(index);
        volumes.append(QJsonObject{
            {"volumeId", volume.id}, {"volumeName", volume.name}, {"volumeOrder", index + 1}, {"volumeList", list}});
    }
    return volumes;
}

Response catalogue(Site& site, const Request& request) {
    const QStringList signedNames{"bookId", "timestamp", "user_id"};
    // An app without a user leaves its id out of the arguments (its common parameters may still carry it empty); an
    // id that names a user never travels in the clear.
    QStringList scrambledNames{"bookId", "timestamp"};
    if (!request.param("user_id").isEmpty())
        scrambledNames.append("user_id");
    if (!site.protocol().hasValueSignature(request, signedNames, "signCatalog") ||
        !Protocol::wasScrambled(request, scrambledNames))
        return refusal(site, kBadSignature);

    const Book* book = site.library().find(request.param("bookId"));
    if (!book)
        return refusal(site, kNotFound);
    // What a reader bought is told only to the device logged in as that reader; anyone else sees the book as nobody's.
    const QString reader = site.accounts().isCallerGenuine(request) ? request.param("user_id") : QString();

    QJsonObject data{
        {"bookId", book->id},
        {"bookName", book->forReader(request.readsEnglish()).name},
        {"authorName", book->forReader(request.readsEnglish()).author},
        {"chapterNum", book->chapters.size()},
        {"imgUrl", site.coverUrl(*book)},
        {"hide", book->isHidden},
        {"coverIsOpen", !book->isHidden},
        {"readIsOpen", true},
        {"anyUpTime", book->updateTime},
        {"wordCount", book->wordCount()},
        {"updateType", request.params.contains("chapterNum") ? 2 : 1},
        {"state", book->state()},
        {"lastInsTime", book->chapters.isEmpty() ? 0 : book->chapters.constLast().updateTime},
        {"payMode", static_cast<int>(book->payMode)},
        // Chapters sold one by one are also sold in batches.
        {"disType", book->payMode == PayMode::PerChapter ? kSoldInBatches : 0},
        {"contentUrl", site.url(kChapterPath)},
        {"chapterList", chapterList(site, reader, *book, wantedChapters(*book, request))},
        {"isBuy", !reader.isEmpty() && site.purchases().hasBook(reader, book->id)},
        {"isMonthlyBook", book->isMonthly},
    };
    if (!reader.isEmpty())
        data["contentSeal"] = chapterSeal(site, reader);
    return site.protocol().scrambled({{"state", kOk}, {"data", data}});
}

// "/content/chapter_<book>_<chapter>_<time>_1_0.xml". Anyone may fetch it, so a paid chapter comes as its preview;
// its buyer gets it whole with the purchase, or with the seal of the reader's chapters ("seal" and "user_id").
Response chapterFile(Site& site, const Request& request) {
    const QStringList parts = request.path.split('_');
    const Book* book = site.library().find(parts.value(1));
    const Chapter* chapter = book && !book->isHidden ? book->chapter(parts.value(2)) : nullptr;
    if (!chapter)
        return Response::error(kNotFound);

    const QString reader = request.param("user_id");
    const bool whole = !chapter->isPaid || book->payMode == PayMode::Free || book->payMode == PayMode::LimitedFree ||
                       (!reader.isEmpty() && request.param("seal") == chapterSeal(site, reader) &&
                        site.purchases().canRead(reader, *book, *chapter));
    return Response::download(request, chapterDocument(*chapter, !whole), "text/xml");
}

// Everyone may download a book's free chapters; the whole book goes to whoever may read every chapter of it: anyone
// for a free book, its buyer, or a member for a book of the membership.
bool offersPackage(Site& site, const QString& userId, const Book& book, const QString& type) {
    if (book.isHidden || (type != kPreviewPackage && type != kWholePackage))
        return false;
    if (type == kPreviewPackage || book.payMode == PayMode::Free)
        return true;
    return !userId.isEmpty() && std::all_of(book.chapters.begin(), book.chapters.end(), [&](const Chapter& chapter) {
        return site.purchases().canRead(userId, book, chapter);
    });
}

Response packageAddress(Site& site, const Request& request) {
    if (!site.protocol().hasValueSignature(request, {"bookId", "timestamp", "type", "user_id"}, "signOfflinePackage"))
        return refusal(site, kBadSignature);

    const Book* book = site.library().find(request.param("bookId"));
    if (!book)
        return refusal(site, kNotFound);
    const bool isCaller = site.accounts().isCallerGenuine(request);
    if (!offersPackage(site, isCaller ? request.param("user_id") : QString(), *book, request.param("type")))
        return refusal(site, kForbidden);

    // The time gives every version of the book an address of its own, so a resumed download never mixes two.
    const QString name =
        QStringList{book->id, request.param("type"), request.param("user_id"), QString::number(book->updateTime)}.join(
            u'_');
    const QString url = site.url(kPackagePath + name + u'_' + packageSeal(site, name) + ".zip");
    return site.protocol().scrambled({{"state", kOk}, {"data", QJsonObject{{"url", url}}}});
}

// "/content/package/<book>_<type>_<user>_<time>_<seal>.zip", as the address request gave it.
Response packageFile(Site& site, const Request& request) {
    QString file = request.path.mid(kPackagePath.size());
    if (!file.endsWith(".zip"))
        return Response::error(kNotFound);
    file.chop(4);
    const qsizetype sealAt = file.lastIndexOf(u'_');
    const QString name = file.left(std::max<qsizetype>(sealAt, 0));
    if (sealAt < 0 || file.mid(sealAt + 1) != packageSeal(site, name))
        return Response::error(kNotFound);
    const QStringList parts = name.split(u'_');
    const Book* book = site.library().find(parts.value(0));
    const QString type = parts.value(1);
    const QByteArray userId = parts.value(2).toUtf8();
    if (parts.size() != 4 || !book || userId.isEmpty() || !offersPackage(site, QString::fromUtf8(userId), *book, type))
        return Response::error(kNotFound);

    QList<ZipEntry> entries;
    for (const Chapter& chapter : book->chapters) {
        if (type == kPreviewPackage && chapter.isPaid)
            continue;
        QByteArray bytes = chapter.text.toUtf8();
        for (char& byte : bytes)
            byte ^= userId.back();
        entries.append({chapter.id + ".plc", bytes});
    }
    return Response::download(request, zipArchive(entries), "application/zip");
}

} // namespace

void addContentEndpoints(Site& site) {
    site.route("/iosapi/book/chapterlist", catalogue);
    site.route(QString(kChapterPath) + "_*", chapterFile);
    site.route("/iosapi/chapter/downurl", packageAddress);
    site.route(QString(kPackagePath) + '*', packageFile);
}

} // namespace pelio::server
