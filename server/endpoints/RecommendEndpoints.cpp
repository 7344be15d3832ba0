// The books that the server picks for one reader.

#include "server/Site.h"

#include "CommonLibs/Utilities/Json.h"

#include <QDateTime>
#include <QJsonArray>

namespace pelio::server {
namespace {

constexpr int kStateOk = 200;
constexpr int kStateBadSignature = 302;
constexpr qsizetype kBooksAtOnce = 3;

// A stable read count for each book, worded as the app expects: digits and a plus sign.
QString readCount(const Book& book) {
    return QString::number(book.chapters.size() * 5 + book.id.size()) + "+";
}

QJsonObject entryOf(const Site& site, const Book& book) {
    return {{"bookId", book.id},
            {"bookName", book.name},
            {"authorName", book.author},
            {"imgUrl", site.coverUrl(book)},
            {"chapterNum", book.chapters.size()},
            {"readNum", readCount(book)},
            {"state", book.state()},
            {"bookPromt", book.description},
            {"disShowMessage", ""}};
}

// Up to three visible books that the reader does not know yet, and fresh counts for those that the reader does.
Response recommend(Site& site, const Request& request) {
    const Protocol& protocol = site.protocol();
    if (!Protocol::wasScrambled(request, {"user_id", "timestamp"}) ||
        !protocol.hasValueSignature(request, {"timestamp", "user_id"}, "signRecommendBooks"))
        return protocol.scrambled({{"state", kStateBadSignature}, {"message", "wrong signature"}});

    // A server can be told to pick nothing, so that a shelf starts empty.
    const bool picks = !site.store().get("settings", "recommendations").value("off").toBool();
    QStringList known;
    for (const QJsonValue& id : parseJsonArray(request.param("bookIds").toUtf8()).value_or(QJsonArray()))
        known.append(id.toVariant().toString());
    QJsonArray books;
    QJsonArray counts;
    for (const Book& book : site.library().books()) {
        if (book.isHidden || book.chapters.isEmpty())
            continue;
        if (known.contains(book.id))
            counts.append(QJsonObject{{"bookId", book.id}, {"readNum", readCount(book)}});
        else if (picks && books.size() < kBooksAtOnce)
            books.append(entryOf(site, book.forReader(request.readsEnglish())));
    }
    const QJsonObject data{
        {"bookInfos", counts},
        {"recomBookList", books},
        {"imageUrl", books.isEmpty() ? QString() : books.first().toObject().value("imgUrl").toString()},
        {"curTime", QDateTime::currentSecsSinceEpoch()}};
    return protocol.scrambled({{"state", kStateOk}, {"message", "ok"}, {"data", data}});
}

} // namespace

void setRecommendations(Site& site, bool on) {
    site.store().put("settings", "recommendations", {{"off", !on}});
}

void addRecommendEndpoints(Site& site) {
    site.route("/iosapi/individuation/recommendation", recommend);
}

} // namespace pelio::server
