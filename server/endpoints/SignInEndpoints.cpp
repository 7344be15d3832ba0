// The daily sign-in game: each reader's month, watering and magic water, the prizes and their fruit, and the month's
// picture bundles. Requests and replies are scrambled; all requests are signed with the one sign-in constant.
#include "server/Billing.h"
#include "server/Coupons.h"
#include "server/SignIn.h"
#include "server/SignInPictures.h"
#include "server/Site.h"

#include "Platform/System/Clock.h"

namespace pelio::server {
namespace {

// States of the JSON body. Those from 323 to 328 come from signIn, and 402 and 403 from pick.
constexpr int kOk = 200;
constexpr int kBadSignature = 302;
constexpr int kLoginInvalid = 304;
constexpr int kAlreadyWatered = 323;
constexpr int kReWaterLimit = 325;
constexpr int kNoMagicWater = 326;
constexpr int kGoOnWithReWatering = 327;
constexpr int kNothingToReWater = 328;
constexpr int kNotRipe = 402;
constexpr int kPickedBefore = 403;

constexpr const char* kSignKey = "signSignIn";

// The fields that must arrive scrambled in the two calls that change something, signIn and pick.
const QStringList kIdentityScrambled{"user_id", "imei", "sn", "timestamp", "sign"};

// The server's day, in its own zone.
QDate today() {
    // The conversion has to come before date(): at UTC+8, 23:30 UTC already belongs to the next
    // day, and perhaps to the next month.
    return Clock::now().toLocalTime().date();
}

// The message follows from the state alone, so a reply with kAlreadyWatered says "refused"
// although it carries data. Empty data leaves the key out altogether.
QJsonObject envelope(int state, const QJsonObject& data = {}) {
    QJsonObject reply{{"state", state}, {"message", state == kOk ? "ok" : "refused"}};
    if (!data.isEmpty())
        reply["data"] = data;
    return reply;
}

// A refusal, or nothing when the request is well signed, scrambled and sent by someone the server knows.
std::optional<Response> refusal(Site& site, const Request& request, const QStringList& scrambled,
                                const QStringList& signedNames, bool withDevice) {
    // Form and signature come first, so the account is looked at only for a request that passed
    // both; a request that fails on both counts gets kBadSignature.
    const Protocol& protocol = site.protocol();
    if (!Protocol::wasScrambled(request, scrambled) || !protocol.hasValueSignature(request, signedNames, kSignKey))
        return protocol.scrambled(envelope(kBadSignature));
    // With withDevice the whole request is judged; without it, an existing user_id is enough.
    const bool known = withDevice ? site.accounts().isCallerGenuine(request)
                                  : site.accounts().find(request.param("user_id")).has_value();
    if (!known)
        return protocol.scrambled(envelope(kLoginInvalid));
    return std::nullopt;
}

Response page(Site& site, const Request& request) {
    // The reader's watered days and magic water are the reader's own: only their device is answered.
    if (auto refused = refusal(site, request, {"user_id", "timestamp", "sign"}, {"timestamp", "user_id"}, true))
        return *refused;
    // Built for each request from the store and the reader's language; the handlers themselves
    // keep nothing between calls.
    SignInMonths months(site.store(), request.readsEnglish());
    return site.protocol().scrambled(
        envelope(kOk, months.page(request.param("user_id"), today(), Clock::secondsSinceEpoch())));
}

Response signIn(Site& site, const Request& request) {
    if (auto refused = refusal(site, request, kIdentityScrambled, {"signType", "timestamp", "user_id"}, true))
        return *refused;
    const QString user = request.param("user_id");
    SignInMonths months(site.store(), request.readsEnglish());
    // Only "2" means watering a missed day; any other signType waters today. The propType check
    // stands before the change, so a refused request alters nothing.
    const bool reWater = request.param("signType") == "2";
    if (reWater && request.param("propType") != "1")
        return site.protocol().scrambled(envelope(kBadSignature));
    const SignInMonths::Watering watering = reWater ? months.reWater(user, today()) : months.water(user, today());

    // Read after the watering, so that the reply shows the month as it now stands. The outcomes
    // handled below all send it, refusals included.
    QJsonObject data = months.page(user, today(), Clock::secondsSinceEpoch());
    switch (watering.outcome) {
    case SignInMonths::Outcome::Ok:
        // Only re-watering reports its day, since plain watering is for today.
        if (reWater)
            data["day"] = QString::number(watering.day);
        return site.protocol().scrambled(envelope(kOk, data));
    case SignInMonths::Outcome::AlreadyWatered:
        return site.protocol().scrambled(envelope(kAlreadyWatered, data));
    case SignInMonths::Outcome::NoMagicWater: {
        // Once the month's share has been bought, a recharge brings no more, and none is offered.
        const int remaining = months.remainingPurchases(user, today());
        // Both values are strings: 2 purchases left give "1" and "2", none left gives "0" and "0".
        data["paySwitch"] = remaining > 0 ? "1" : "0";
        data["remainPayNum"] = QString::number(remaining);
        return site.protocol().scrambled(envelope(kNoMagicWater, data));
    }
    case SignInMonths::Outcome::NothingToReWater:
        return site.protocol().scrambled(envelope(kNothingToReWater, data));
    case SignInMonths::Outcome::ReWaterLimit:
        return site.protocol().scrambled(envelope(kReWaterLimit, data));
    case SignInMonths::Outcome::ConfirmationNeeded:
        return site.protocol().scrambled(envelope(kGoOnWithReWatering, data));
    }
    // Reached only by an outcome that no case names. Without a default, the compiler can warn when
    // one is added to the enum.
    return site.protocol().scrambled(envelope(kBadSignature));
}

// The list depends on the day and the language but not on the reader, so a known account is enough
// and the device is not checked.
Response prizeList(Site& site, const Request& request) {
    if (auto refused = refusal(site, request, {"user_id", "timestamp", "sign"}, {"timestamp", "user_id"}, false))
        return *refused;
    QJsonObject data =
        SignInMonths(site.store(), request.readsEnglish()).prizeList(today(), Clock::secondsSinceEpoch());
    // Prizes without a picture of their own show the one of their kind.
    QJsonObject list = data.value("prizeList").toObject();
    // Qt hands out JSON values as copies, so a changed entry must be put back into the list, and
    // the list into data, or the picture addresses are lost.
    for (auto it = list.begin(); it != list.end(); ++it) {
        QJsonObject entry = it.value().toObject();
        // A prizeType of "3" leads to /signin/prize/3.png, which prizeImage serves. The type has
        // to be a JSON string, as toString() gives an empty one for a number.
        if (entry.value("imgUrl").toString().isEmpty())
            entry["imgUrl"] = site.url("/signin/prize/" + entry.value("prizeType").toString() + ".png");
        it.value() = entry;
    }
    data["prizeList"] = list;
    return site.protocol().scrambled(envelope(kOk, data));
}

Response topicInfo(Site& site, const Request& request) {
    if (auto refused =
            refusal(site, request, {"user_id"}, {"imei", "resEncryptType", "sn", "timestamp", "user_id"}, true))
        return *refused;
    // The version names the file as well: bundle cuts off ".zip" and looks the rest up.
    const auto item = [&site](const QDate& month) {
        const QString version = SignInMonths::bundleVersionOf(month);
        return QJsonObject{{"version", version}, {"url", site.url("/signin/bundle/" + version + ".zip")}};
    };
    // Taken once, so that both months follow from the same day. addMonths stays within the next
    // month: 31 January leads to the last day of February.
    const QDate thisMonth = today();
    return site.protocol().scrambled(
        envelope(kOk, {{"curMonth", item(thisMonth)}, {"nextMonth", item(thisMonth.addMonths(1))}}));
}

// The pop-up of a picked fruit says that its prize is in the account: beans and coupons are. The others are only named.
void giveInAccount(Site& site, const QString& user, const QJsonObject& prize, qint64 seedId) {
    // Amounts are strings in the prize; a missing or unreadable one becomes 0 and is skipped.
    // Accounts count in hundredths, so 5 beans are credited and billed as 500. A prize may hold
    // beans and a coupon together.
    const qint64 beans = prize.value("beans").toString().toLongLong();
    if (beans > 0) {
        site.payments().credit(user, beans * 100);
        addBillingEntry(site.store(), user, {.kind = BillingEntry::Kind::Gift, .beanHundredths = beans * 100});
        site.announce(QString("Credited %1 beans of a sign-in prize to %2").arg(beans).arg(user));
    }
    const qint64 coupon = prize.value("coupon").toString().toLongLong();
    // Seed 12 with condition 7 gives the id 1207. Conditions must stay below 100, or two months
    // could meet: 12 with 107 would equal 13 with 7.
    if (coupon > 0) {
        // One coupon id for each month and prize, so that the same fruit never gives two.
        const qint64 id = seedId * 100 + prize.value("condition").toString().toLongLong();
        const qint64 now = Clock::secondsSinceEpoch();
        // The coupon's validity runs from the moment of picking, not from the start of the month.
        Coupons(site.store()).give(user, id, static_cast<double>(coupon), now + Coupons::kValidSeconds);
    }
}

Response pick(Site& site, const Request& request) {
    if (auto refused = refusal(site, request, kIdentityScrambled, {"seedId", "timestamp", "user_id"}, true))
        return *refused;
    const QString user = request.param("user_id");
    // A seedId that is not a number is read as 0.
    const SignInMonths::Picking picking =
        SignInMonths(site.store(), request.readsEnglish()).pick(user, request.param("seedId").toLongLong(), today());
    switch (picking.outcome) {
    case SignInMonths::Pick::Ok:
        // Beans carry no id that would stop a second credit, so this must run only for Ok and
        // never for PickedBefore.
        giveInAccount(site, user, picking.prize, request.param("seedId").toLongLong());
        return site.protocol().scrambled(envelope(kOk, {{"prizeId", picking.prizeId}}));
    case SignInMonths::Pick::PickedBefore:
        return site.protocol().scrambled(envelope(kPickedBefore));
    case SignInMonths::Pick::NotRipe:
        break;
    }
    return site.protocol().scrambled(envelope(kNotRipe));
}

Response bundle(Site&, const Request& request) {
    QString name = request.path.section('/', -1);
    if (!name.endsWith(".zip"))
        return Response::error(404);
    // The suffix must be checked first, because chop removes any four characters.
    name.chop(4);
    const QByteArray zip = signInBundle(name);
    if (zip.isEmpty())
        return Response::error(404);
    return Response::download(request, zip, "application/zip");
}

Response prizeImage(Site&, const Request& request) {
    QString name = request.path.section('/', -1);
    if (!name.endsWith(".png"))
        return Response::error(404);
    name.chop(4);
    bool isNumber = false;
    // The flag is needed because toInt gives 0 both for "0" and for text that is no number.
    const int type = name.toInt(&isNumber);
    if (!isNumber)
        return Response::error(404);
    return Response::bytes(prizePicture(type), "image/png");
}

} // namespace

void addSignInEndpoints(Site& site) {
    site.route("/api/signv2/page", page);
    site.route("/api/signv2/signin", signIn);
    site.route("/api/signv2/prizelist", prizeList);
    site.route("/api/sign/topicinfo", topicInfo);
    site.route("/api/signv2/pick", pick);
    // These two paths must match the addresses that topicInfo and prizeList build; their handlers
    // check neither signature nor account.
    site.route("/signin/bundle/*", bundle);
    site.route("/signin/prize/*", prizeImage);
}

} // namespace pelio::server
