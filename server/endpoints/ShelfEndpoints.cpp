// What the shelf asks about books: the information on one, and which of many have changed.

#include "server/Site.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace pelio::server {
namespace {

// These go into the state field of the JSON body, so 302 here means a refused signature and not a
// redirect.
constexpr int kStateOk = 200;
constexpr int kStateBadSignature = 302;
constexpr int kStateNoSuchBook = 404;

// Also has to cope with a default-constructed chapter, which is what bookInfo passes for a book
// without chapters.
QJsonObject summaryOf(const Chapter& chapter) {
    return {{"chapterId", chapter.id}, {"chapterName", chapter.name}, {"updateTime", chapter.updateTime}};
}

// The partner's books are looked up before the library, so an id known to both is answered from
// the partner's side. Both branches fill the same keys; the partner's adds externalBid and
// miguInfo.
Response bookInfo(Site& site, const Request& request) {
    if (!site.protocol().hasValueSignature(request, {"bookId", "timestamp", "user_id"}, "signBookInfo"))
        return Response::json({{"state", kStateBadSignature}, {"message", "wrong signature"}});
    if (const PartnerPlatform::Book* partner = site.partner().bookByOwnId(request.param("bookId"))) {
        // Summed anew on each request from the lengths of the texts: chapters of 1200 and 800 give
        // 2000.
        qint64 words = 0;
        for (const auto& chapter : partner->chapters)
            words += chapter.text.size();
        // Gives the same three keys as summaryOf, with 0 for the time, so that the app reads one
        // shape for both kinds of book.
        const auto summary = [](const PartnerPlatform::Chapter& chapter) {
            return QJsonObject{{"chapterId", chapter.cid}, {"chapterName", chapter.name}, {"updateTime", 0}};
        };
        // A wholePrice above zero gives payMode "1", otherwise "3". For an empty book value(0) and
        // value(-1) both yield a default chapter instead of failing, which at() would not do.
        const QJsonObject data{{"bookId", partner->ownId},
                               {"bookName", partner->name},
                               {"imgUrl", site.partnerCoverUrl(*partner)},
                               {"authorId", ""},
                               {"authorName", partner->author},
                               {"hide", !partner->onShelf},
                               {"coverIsOpen", true},
                               {"shelfStatus", "1"},
                               {"wordCount", words},
                               {"state", "1"},
                               {"className", ""},
                               {"lastInsTime", 0},
                               {"chapterNum", QString::number(partner->chapters.size())},
                               {"payMode", partner->wholePrice > 0 ? "1" : "3"},
                               {"isBuy", false},
                               {"tag", QJsonArray()},
                               {"desc", ""},
                               {"firstChapter", summary(partner->chapters.value(0))},
                               {"lastChapter", summary(partner->chapters.value(partner->chapters.size() - 1))},
                               {"isReward", 0},
                               {"externalBid", partner->id},
                               {"miguInfo", viewData(*partner)}};
        return Response::json({{"state", kStateOk}, {"data", data}});
    }
    const Book* found = site.library().find(request.param("bookId"));
    if (!found)
        return Response::json({{"state", kStateNoSuchBook}, {"message", "no such book"}});
    // Everything below must read this version, made for the reader's language, and not found. The
    // pointer refers to the local object, so it must not outlive this call.
    const Book shown = found->forReader(request.readsEnglish());
    const Book* book = &shown;

    // The JSON types are part of the reply: state, chapterNum and payMode go out as strings,
    // wordCount and lastInsTime as numbers.
    const QJsonObject data{{"bookId", book->id},
                           {"bookName", book->name},
                           {"imgUrl", site.coverUrl(*book)},
                           {"authorId", book->authorId},
                           {"authorName", book->author},
                           {"hide", book->isHidden},
                           {"coverIsOpen", true},
                           {"shelfStatus", "1"},
                           {"wordCount", book->wordCount()},
                           {"state", QString::number(book->state())},
                           {"className", book->category},
                           {"lastInsTime", book->updateTime},
                           {"chapterNum", QString::number(book->chapters.size())},
                           {"payMode", QString::number(static_cast<int>(book->payMode))},
                           {"isBuy", false},
                           {"tag", QJsonArray::fromStringList(book->tags)},
                           {"desc", book->description},
                           {"firstChapter", summaryOf(book->chapters.value(0))},
                           {"lastChapter", summaryOf(book->chapters.value(book->chapters.size() - 1))},
                           {"isReward", 0}};
    return Response::json({{"state", kStateOk}, {"data", data}});
}

QJsonObject changeOf(const Book& book, qint64 knownChapters) {
    // An app that knows no chapter yet has no "new" ones: it needs the whole catalogue.
    const qint64 added = knownChapters > 0 ? std::max<qint64>(book.chapters.size() - knownChapters, 0) : 0;
    // With 12 chapters, an app that knows 10 gets updateType "1" and a count of 2; one that knows
    // 12 or 15 gets "2" and 0, since the difference is cut off at zero.
    return {{"bookId", book.id},
            {"bookName", book.name},
            {"anyUpTime", book.updateTime},
            {"updateType", added > 0 ? "1" : "2"},
            {"updateChapterNum", added},
            {"hide", book.isHidden ? 1 : 0},
            {"readIsOpen", 1}};
}

// Refusals are scrambled like the answer itself, so the app can unscramble any reply before it
// looks at the state.
Response checkUpdates(Site& site, const Request& request) {
    const QStringList names{"checkBooks", "timestamp"};
    if (!Protocol::wasScrambled(request, names) ||
        !site.protocol().hasValueSignature(request, names, "signShelfUpdate"))
        return site.protocol().scrambled({{"state", kStateBadSignature}, {"message", "wrong signature"}});

    // Keyed by book id, so a book listed twice in the request appears once, with the result of its
    // last reported entry.
    QJsonObject changes;
    // Text that is not a JSON array gives an empty one, and the reply is then a success without
    // changes.
    const QJsonArray checked = QJsonDocument::fromJson(request.param("checkBooks").toUtf8()).array();
    for (const QJsonValue& known : checked) {
        // Unknown books are passed over in silence. A hidden book is reported even if its time
        // matches, so that the app learns of it. Times are compared for inequality, so with 100
        // stored, both 90 and 110 count as changed.
        const Book* book = site.library().find(known["bookId"].toString());
        if (book && (book->isHidden || book->updateTime != known["anyUpTime"].toInteger()))
            changes.insert(book->id,
                           changeOf(book->forReader(request.readsEnglish()), known["chapterNum"].toInteger()));
    }
    return site.protocol().scrambled({{"state", kStateOk}, {"data", changes}});
}

} // namespace

void addShelfEndpoints(Site& site) {
    site.route("/iosapi/book/info", bookInfo);
    site.route("/iosapi/book/checkup", checkUpdates);
}

} // namespace pelio::server
