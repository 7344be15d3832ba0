// The genres that a reader likes, and the books picked for them.

#include "server/Site.h"

#include <QJsonArray>

namespace pelio::server {
namespace {

constexpr qsizetype kPicks = 8;

// The genre ids that the app offers, and the word of the library that stands for each.
const QHash<QString, QString> kGenreWords{{"1", "冒险"},  {"51", "现代文学"}, {"125", "往事"}, {"41", "悬疑"},
                                          {"21", "治愈"}, {"22", "散文"},     {"259", "童话"}, {"18", "成长"}};

Response storePreference(Site& site, const Request& request) {
    if (!site.protocol().hasValueSignature(request, {"classIdStr", "timestamp", "user_id"}, "signPreferUpload") ||
        !site.accounts().isCallerGenuine(request))
        return Response::json({{"status", "302"}, {"message", "not allowed"}});

    const QString userId = request.param("user_id");
    // Without a choice the app only asks what is kept.
    if (!request.params.contains("classIdStr")) {
        const QJsonArray kept = site.store().get("preferences", userId).value("classes").toArray();
        return Response::json(
            {{"status", "200"}, {"data", QJsonObject{{"isNewUser", kept.isEmpty() ? 1 : 0}, {"classList", kept}}}});
    }
    QJsonArray classes;
    for (const QString& cid : request.param("classIdStr").split(',', Qt::SkipEmptyParts))
        if (kGenreWords.contains(cid.trimmed()))
            classes.append(cid.trimmed());
    const bool isNew = site.store().get("preferences", userId).isEmpty();
    if (!classes.isEmpty())
        site.store().put("preferences", userId, {{"classes", classes}});
    return Response::json(
        {{"status", "200"}, {"data", QJsonObject{{"isNewUser", isNew ? 1 : 0}, {"classList", classes}}}});
}

QJsonObject pageEntry(const Site& site, const Book& book) {
    return {{"bookId", book.id},      {"bookName", book.name},
            {"author", book.author},  {"imgUrl", site.coverUrl(book)},
            {"status", book.state()}, {"payMode", static_cast<int>(book.payMode)},
            {"isBuy", false}};
}

// The books whose genre or tags match the chosen genres first, then the others, eight at most.
Response pickBooks(Site& site, const Request& request) {
    const Protocol& protocol = site.protocol();
    if (!Protocol::wasScrambled(request, {"cid"}) ||
        !protocol.hasValueSignature(request, {"cid", "resEncryptType", "timestamp"}, "signShelfUpdate"))
        return protocol.scrambled({{"state", "302"}});

    QStringList words;
    for (const QString& cid : request.param("cid").split(','))
        words.append(kGenreWords.value(cid.trimmed()));
    QList<const Book*> matching;
    QList<const Book*> others;
    for (const Book& book : site.library().books()) {
        if (book.isHidden)
            continue;
        const QStringList bookWords = QStringList{book.category} + book.tags;
        const bool matches = std::ranges::any_of(
            words, [&](const QString& word) { return !word.isEmpty() && bookWords.contains(word); });
        (matches ? matching : others).append(&book);
    }
    QJsonArray books;
    for (const Book* book : (matching + others).mid(0, kPicks))
        books.append(pageEntry(site, book->forReader(request.readsEnglish())));
    return protocol.scrambled({{"state", "200"}, {"data", QJsonObject{{"bookList", books}}}});
}

} // namespace

void addPreferEndpoints(Site& site) {
    site.route("/appapi/ppuser/ios/ppuser_edit_class_server.php", storePreference);
    site.route("/iosapi/recom/dpsbook", pickBooks);
}

} // namespace pelio::server
