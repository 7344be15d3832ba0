#include "server/ReaderText.h"
#include "server/Site.h"

#include "Platform/System/Clock.h"
#include "Platform/System/Resources.h"

#include <numeric>

namespace pelio::server {
namespace {

constexpr int kChaptersOnCover = 5;
constexpr qsizetype kExcerptLength = 420;
// In characters, as the app counts them.
constexpr int kLongestFeedback = 2000;
// Membership::typeOf() of a reader whose membership runs.
constexpr int kMemberType = 1;

QJsonObject summary(const Site& site, const Book& book) {
    return {
        {"id", book.id},
        {"name", book.name},
        {"author", book.author},
        {"category", book.category},
        {"tags", QJsonArray::fromStringList(book.tags)},
        {"description", book.description},
        {"cover", site.coverUrl(book)},
        {"state", book.state()},
        {"payMode", static_cast<int>(book.payMode)},
        {"price", book.price},
        {"words", book.wordCount()},
        {"chapterCount", book.chapters.size()},
        {"isMonthly", book.isMonthly},
        {"updated", book.updateTime},
    };
}

// A book of the partner platform, which the store offers beside its own.
QJsonObject partnerSummary(const Site& site, const PartnerPlatform::Book& book, const Request& request) {
    return {
        {"id", book.ownId},
        {"name", book.name},
        {"author", book.author},
        {"category", request.say("合作书库", "Partner library")},
        {"tags", QJsonArray{}},
        {"description", request.say(QString("%1的连载，来自合作平台。"), QString("A serial by %1, from our partner."))
                            .arg(book.author)},
        {"cover", site.partnerCoverUrl(book)},
        {"state", 1},
        {"payMode", static_cast<int>(book.wholePrice > 0 ? PayMode::WholeBook : PayMode::PerChapter)},
        {"price", book.wholePrice / 100.0},
        {"words", std::accumulate(book.chapters.cbegin(), book.chapters.cend(), qsizetype(0),
                                  [](qsizetype sum, const auto& chapter) { return sum + chapter.text.size(); })},
        {"chapterCount", book.chapters.size()},
        {"isMonthly", false},
        {"updated", 0},
        {"source", "migu"},
        {"externalbid", book.id},
    };
}

QList<const PartnerPlatform::Book*> partnerBooksOnOffer(Site& site, const QString& keyword) {
    QList<const PartnerPlatform::Book*> books;
    if (!site.appInfo().value("configinfo").toObject().value("enableMiguBook").toBool())
        return books;
    for (const PartnerPlatform::Book* book : site.partner().books())
        if (!book->ownId.isEmpty() && book->onShelf && (keyword.isEmpty() || book->name.contains(keyword)))
            books.append(book);
    return books;
}

// Without a keyword, all books on offer.
Response listBooks(Site& site, const Request& request) {
    const QString keyword = request.param("keyword");
    const QList<const Book*> matches = site.library().search(keyword);
    QJsonArray books;
    for (const Book& book : site.library().books()) {
        if (keyword.isEmpty() ? !book.isHidden : matches.contains(&book))
            books.append(summary(site, book.forReader(request.readsEnglish())));
    }
    for (const PartnerPlatform::Book* book : partnerBooksOnOffer(site, keyword))
        books.append(partnerSummary(site, *book, request));
    return Response::json({{"books", books}});
}

// What the reader bought of it is kept by the partner, under the reader's partner identity.
Response describePartnerBook(Site& site, const PartnerPlatform::Book& book, const QString& reader,
                             const Request& request) {
    const QString partnerUser = reader.isEmpty() ? QString() : site.partner().partnerUserOf(reader);
    const auto isBought = [&](const PartnerPlatform::Chapter& chapter) {
        return chapter.price > 0 && !partnerUser.isEmpty() &&
               site.partner().hasBought(partnerUser, book.id, chapter.cid);
    };
    QJsonArray chapters;
    for (const PartnerPlatform::Chapter& chapter : book.chapters.mid(0, kChaptersOnCover))
        chapters.append(QJsonObject{{"id", chapter.cid},
                                    {"name", chapter.name},
                                    {"isPaid", chapter.price > 0},
                                    {"isBought", isBought(chapter)}});
    QJsonObject details = partnerSummary(site, book, request);
    details["chapters"] = chapters;
    // A book sold whole is bought with all its chapters at once.
    const auto firstPaid = std::ranges::find_if(book.chapters, [](const auto& chapter) { return chapter.price > 0; });
    details["isBought"] = book.wholePrice > 0 && firstPaid != book.chapters.end() && isBought(*firstPaid);
    if (const PartnerPlatform::Chapter& first = book.chapters.first(); first.price == 0)
        details["excerpt"] = first.text.left(kExcerptLength);
    return Response::json({{"book", details}});
}

// The page names its reader as the record pages do; without a genuine caller it shows the book as to a stranger.
Response describeBook(Site& site, const Request& request) {
    const QString reader = site.accounts().isCallerGenuine(request) ? request.param("user_id") : QString();
    for (const PartnerPlatform::Book* partnerBook : partnerBooksOnOffer(site, {}))
        if (partnerBook->ownId == request.param("id") && !partnerBook->chapters.isEmpty())
            return describePartnerBook(site, *partnerBook, reader, request);
    const Book* book = site.library().find(request.param("id"));
    if (!book || book->isHidden || book->chapters.isEmpty())
        return Response::json({});

    // A book sold by chapter of which the reader holds every chapter for sale is the reader's as much as one bought
    // whole.
    const bool hasBook = !reader.isEmpty() && site.purchases().holdsWholeBook(reader, *book);
    const bool isMember =
        !reader.isEmpty() && site.membership().typeOf(reader, Clock::secondsSinceEpoch()) == kMemberType;
    QJsonArray chapters;
    for (const Chapter& chapter : book->chapters.mid(0, kChaptersOnCover)) {
        const bool isBought = chapter.isPaid && !reader.isEmpty() &&
                              (hasBook || site.purchases().hasChapter(reader, book->id, chapter.id));
        chapters.append(QJsonObject{
            {"id", chapter.id}, {"name", chapter.name}, {"isPaid", chapter.isPaid}, {"isBought", isBought}});
    }

    QJsonObject details = summary(site, book->forReader(request.readsEnglish()));
    details["chapters"] = chapters;
    details["isBought"] = hasBook;
    details["isMember"] = isMember;
    if (const Chapter& first = book->chapters.first(); !first.isPaid)
        details["excerpt"] = first.text.left(kExcerptLength);
    return Response::json({{"book", details}});
}

// Keeps a posted "text", and answers with all that the caller has written.
Response feedback(Site& site, const Request& request) {
    if (!site.accounts().isCallerGenuine(request))
        return Response::error(403);

    const QString userId = request.param("user_id");
    QJsonArray messages = site.store().get("feedback", userId).value("messages").toArray();
    if (const QString text = withoutControlCharacters(request.form.value("text")).trimmed(); !text.isEmpty()) {
        messages.prepend(QJsonObject{{"text", firstCharacters(text, kLongestFeedback)},
                                     {"time", QDateTime::currentSecsSinceEpoch()}});
        site.store().put("feedback", userId, {{"messages", messages}});
    }
    return Response::json({{"messages", messages}});
}

void servePage(Site& site, const QString& path, const QString& file) {
    site.route(path, [file](Site&, const Request&) { return Response::file(resourcePath("server/pages/" + file)); });
}

} // namespace

void addPageEndpoints(Site& site) {
    const auto publish = [&](const QString& setting, const QString& path, const QString& file) {
        servePage(site, path, file);
        site.publishAddress(setting, path);
    };
    publish("innerBSIndex", "/store/home", "home.html");
    publish("innerBSPage", "/store/cover", "cover.html");
    publish("innerBSSearch", "/store/search", "search.html");
    publish("innerBSLastPageURL", "/store/lastpage", "lastpage.html");
    publish("userRegisterAgreementHost", "/rule/agreement", "agreement.html");
    publish("innerRechargeRuleHost", "/rule/rechargeRule", "rechargerule.html");
    publish("innerMonthlyAreaHost", "/store/monthly", "monthly.html");
    publish("innerMonthlyRuleHost", "/rule/monthlyRule", "monthlyrule.html");
    publish("innerMonthlyPrerogativeHost", "/rule/monthlyPrerogative", "monthlyprivileges.html");
    publish("innerSignInRuleHost", "/rule/signin", "signinrule.html");
    // Share links of sign-in prizes go on from here; the app only builds them.
    site.publishAddress("innerSignInShareHost", "/signin/share/");
    servePage(site, "/feedback/index/index", "feedback.html");
    site.publishSetting("feedbackHost", QUrl(site.url()).authority());

    site.serveFiles("/pages/", "server/pages");
    site.route("/store/data/books", listBooks);
    site.route("/store/data/book", describeBook);
    site.route("/feedback/data/messages", feedback);
}

} // namespace pelio::server
