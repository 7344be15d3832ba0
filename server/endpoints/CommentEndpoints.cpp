// Reviews and replies: the comment key, publishing, and the list, thread and my-comments pages with their data.
#include "server/ReaderText.h"
#include "server/Site.h"

#include "CommonLibs/Utilities/Text.h"
#include "Platform/System/PropertyList.h"
#include "Platform/System/Resources.h"

#include <QDateTime>
#include <QJsonArray>

#include <algorithm>
#include <variant>

namespace pelio::server {
namespace {

// In characters, as the app counts them. Longer texts are refused whole; the app stops its writers well before this,
// and lets a review go from its first character.
constexpr int kLongestText = 2000;
constexpr int kShortestText = 1;
constexpr int kPostsPerMinute = 10;
constexpr qint64 kMinute = 60;
constexpr int kHighestScore = 5;

qint64 arrival(const Request& request) {
    return request.receivedAt ? request.receivedAt : QDateTime::currentSecsSinceEpoch();
}

Response accepted(const QJsonObject& entry) {
    return Response::json(
        {{"status", 1},
         {"info",
          QJsonObject{
              {"code", "200"}, {"mid", entry["mid"]}, {"cmt_uid", entry["cmt_uid"]}, {"level", entry["level"]}}}});
}

Response refused(const QString& code) {
    return Response::json({{"status", -1}, {"error_info", QJsonObject{{"code", code}}}});
}

// The pairs in descending order of their names, then the device's key: the app's order, checked independently.
bool hasCommentSignature(Site& site, const Request& request) {
    const QString key = site.comments().keyOf(request.param("imei"));
    if (key.isEmpty())
        return false;
    bool isNumber = false;
    const qint64 stamp = request.param("app_time").toLongLong(&isNumber);
    if (!isNumber || std::abs(arrival(request) - stamp) > Protocol::kStampWindowSeconds)
        return false;
    const QString text = QString("sn=%1&pl_uid=%2&imei=%3&appid=%4&app_time=%5&key=%6")
                             .arg(request.param("sn"), request.param("pl_uid"), request.param("imei"),
                                  request.param("appid"), request.param("app_time"), key);
    return request.param("sign") == md5Hex(text).toUpper();
}

// The logged-in writer, or a refusal.
std::variant<Account, Response> writer(Site& site, const Request& request) {
    if (!hasCommentSignature(site, request))
        return refused("106");
    const auto account =
        site.accounts().signedInAs(request.param("imei"), request.param("sn"), request.param("pl_uid"));
    if (!account || account->isVisitor())
        return refused("108");
    if (site.comments().countSince(account->id, arrival(request) - kMinute) >= kPostsPerMinute)
        return refused("207");
    return *account;
}

// The text as it is kept, or its refusal: "201" too short, "204" too long.
std::variant<QString, Response> keptText(const Request& request) {
    const QString text = withoutControlCharacters(request.param("text"));
    if (characterCount(text.trimmed()) < kShortestText)
        return refused("201");
    if (characterCount(text) > kLongestText)
        return refused("204");
    return text;
}

// The app names a book as it showed it: in either language.
const Book* bookNamed(Site& site, const QString& title, const QString& author) {
    for (const Book& book : site.library().books()) {
        const Book english = book.forReader(true);
        if (!book.isHidden &&
            ((book.name == title && book.author == author) || (english.name == title && english.author == author)))
            return &book;
    }
    return nullptr;
}

// The account that the device is logged in to, when the request names it; nothing for anyone else.
std::optional<Account> viewer(Site& site, const Request& request) {
    return site.accounts().signedInAs(request.param("imei"), request.param("sn"), request.param("user_id"));
}

// A new key replaces the device's, so only the reader logged in there may ask for one.
Response issueKey(Site& site, const Request& request) {
    if (!site.protocol().hasAccountKey(request) || request.param("imei").isEmpty())
        return Response::json({{"status", 302}});
    if (!viewer(site, request))
        return Response::json({{"status", 304}});
    return Response::json({{"status", 200}, {"secret", site.comments().issueKey(request.param("imei"))}});
}

Response publishReview(Site& site, const Request& request) {
    auto author = writer(site, request);
    if (auto* refusal = std::get_if<Response>(&author))
        return *refusal;
    const Account& account = std::get<Account>(author);
    const auto text = keptText(request);
    if (auto* refusal = std::get_if<Response>(&text))
        return *refusal;
    const Book* book = bookNamed(site, request.param("title"), request.param("author"));
    if (!book)
        return refused("202");
    const int score = std::clamp(request.param("score").toInt(), 0, kHighestScore);
    return accepted(site.comments().addReview(book->id, account.id, account.nickName, std::get<QString>(text), score,
                                              arrival(request)));
}

Response publishReply(Site& site, const Request& request) {
    auto author = writer(site, request);
    if (auto* refusal = std::get_if<Response>(&author))
        return *refusal;
    const Account& account = std::get<Account>(author);
    const auto text = keptText(request);
    if (auto* refusal = std::get_if<Response>(&text))
        return *refusal;
    const auto reply = site.comments().addReply(request.param("root_mid"), request.param("replied_mid"), account.id,
                                                account.nickName, std::get<QString>(text), arrival(request));
    // The comment, or the reply answered, is gone.
    return reply ? accepted(*reply) : refused("205");
}

QJsonObject aboutBook(Site& site, const QString& bookId, const Request& request) {
    const Book* found = site.library().find(bookId);
    if (!found || found->isHidden)
        return {};
    const Book book = found->forReader(request.readsEnglish());
    return {{"id", book.id}, {"name", book.name}, {"author", book.author}, {"cover", site.coverUrl(book)}};
}

// What a page may show of an entry: the writer's account id stays, as the reply request names it.
QJsonObject shown(QJsonObject entry) {
    entry["acct_uid"] = entry.take("uid");
    QJsonArray replies;
    for (const QJsonValue& reply : entry.take("replies").toArray())
        replies.append(shown(reply.toObject()));
    if (entry.contains("bookId"))
        entry["replies"] = replies;
    return entry;
}

Response listData(Site& site, const Request& request) {
    const QString bookId = request.param("bookId");
    QJsonArray reviews;
    int scored = 0;
    int total = 0;
    for (const QJsonValue& review : site.comments().published(bookId)) {
        reviews.append(shown(review.toObject()));
        if (const int score = review["score"].toInt(); score > 0) {
            ++scored;
            total += score;
        }
    }
    return Response::json({{"book", aboutBook(site, bookId, request)},
                           {"comments", reviews},
                           {"average", scored ? double(total) / scored : 0.0}});
}

// What waits for checking is shown to its writer alone.
Response threadData(Site& site, const Request& request) {
    QJsonObject root = site.comments().find(request.param("mid"));
    const std::optional<Account> reader = viewer(site, request);
    const auto isOwn = [&](const QJsonValue& entry) { return reader && entry["uid"] == reader->id; };
    if (root.isEmpty() || (root["level"].toInt() != 1 && !isOwn(root)))
        return Response::json({});
    QJsonArray replies;
    for (const QJsonValue& reply : root["replies"].toArray()) {
        if (reply["level"].toInt() == 1 || isOwn(reply))
            replies.append(reply);
    }
    root["replies"] = replies;
    return Response::json({{"book", aboutBook(site, root["bookId"].toString(), request)}, {"comment", shown(root)}});
}

Response mineData(Site& site, const Request& request) {
    // A visitor has written nothing; anyone else asking for a writer's list is refused.
    const std::optional<Account> reader = viewer(site, request);
    if (!reader)
        return site.accounts().isCallerGenuine(request) ? Response::json({{"comments", QJsonArray()}})
                                                        : Response::error(403);
    QJsonArray entries;
    for (const QJsonValue& value : site.comments().writtenBy(reader->id)) {
        QJsonObject entry = shown(value.toObject());
        entry["book"] = aboutBook(site, entry["bookId"].toString(), request);
        entries.append(entry);
    }
    return Response::json({{"comments", entries}});
}

// The app's emoji, so that the pages show the same pictures for the same tags: tag -> address of the picture.
Response emojiData(Site&, const Request&) {
    static const QJsonObject table = [] {
        QJsonObject pictures;
        const QString bundle = resourcePath("comments/emoji.bundle");
        for (const QVariant& package : PropertyList::read(bundle + "/PLVEmojiPackage.plist").toList()) {
            const QString id = package.toMap().value("id").toString();
            if (!isPlainPathComponent(id))
                continue;
            const QVariantMap info = PropertyList::read(bundle + u'/' + id + "/info.plist").toMap();
            const QString folder = info.value("id").toString();
            for (const QVariant& emoji : info.value("emojis").toList()) {
                const QString tag = emoji.toMap().value("str").toString();
                const QString file = emoji.toMap().value("png").toString();
                if (!tag.isEmpty() && !pictures.contains(tag) && isPlainPathComponent(folder) &&
                    isPlainPathComponent(file))
                    pictures[tag] = "/comment/emoji/" + folder + u'/' + file;
            }
        }
        return pictures;
    }();
    return Response::json(table);
}

} // namespace

void addCommentEndpoints(Site& site) {
    site.route("/comment/data/emoji", emojiData);
    site.serveFiles("/comment/emoji/", "comments/emoji.bundle");
    site.route("/appapi/ppuser/ppuser_app_get_secret.php", issueKey);
    site.route("/novel/i.php?do=is_pubsp", publishReview);
    site.route("/novel/i.php?do=is_reply", publishReply);
    site.route("/comment/data/list", listData);
    site.route("/comment/data/thread", threadData);
    site.route("/comment/data/mine", mineData);

    // One page shows the three, each chosen by its address.
    const auto publish = [&](const QString& setting, const QString& path) {
        site.route(path,
                   [](Site&, const Request&) { return Response::file(resourcePath("server/pages/comments.html")); });
        site.publishAddress(setting, path);
    };
    publish("innerBSCList", "/comment/list");
    publish("innerBSCDetail", "/comment/thread");
    publish("innerBSCMine", "/comment/mine");
}

} // namespace pelio::server
