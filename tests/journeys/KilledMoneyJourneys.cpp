#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Content/ReaderData/EKODataManager.h"
#include "Handlers/OperationManager/PLVHighOpinionManager.h"
#include "Modules/Payment/PelioPaySDK.h"
#include "Modules/Recharge/PLVRechargeInvokeViewController.h"
#include "Modules/WebPage/Books/PurchasePorts.h"
#include "Platform/Services/PlatformStore.h"
#include "Platform/System/Files.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/UserDefaults.h"
#include "Reader/Root/NVKRootViewController.h"
#include "support/AppPayments.h"
#include "support/AppReader.h"
#include "support/TestMain.h"
#include "support/TestSupportKilledRuns.h"

#include <algorithm>
#include <tuple>

// The app is killed outright at random moments while money is on its way: a store recharge, a WeChat recharge, a
// chapter bought on its page and a membership bought with beans. At the next start nothing has been charged twice,
// nothing charged is left uncredited, and the reading place is kept. PELIO_KILL_ROUNDS makes the run longer.
namespace pelio::test::reading {
namespace {

using namespace payments;

constexpr int kDefaultRounds = 4;
constexpr int kShortestLifeMs = 300;
constexpr int kLongestLifeMs = 5000;
const QString kBook = "300";
constexpr int kFirstPaidIndex = 3;
constexpr int kExtraPaidChapters = 60;

// What a working run had begun or safely done, one line each: "store", "wechat", "chapter ID", "membership" just
// before the tap that pays, and "place CHAPTER" once a place is saved.
QString journalPath() {
    return testDirectory() + "/journal";
}

void write(const QString& line) {
    QFile file(journalPath());
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write((line + '\n').toUtf8());
    file.flush();
}

QStringList journal() {
    return QString::fromUtf8(readFile(journalPath()).value_or(QByteArray())).split('\n', Qt::SkipEmptyParts);
}

// The same server in every run: a book with many cheap paid chapters, a membership for sale, the outside channels on.
void prepare(App& app) {
    // The shelf's exchange with the server keeps the newer of two places by their times, and each run's clock runs
    // ahead of the next run's start: the places here are the device's own.
    app.server.fail("/api/pelioios/act/", 500, TestServer::kAlways);
    UserDefaults::setValue(PLVHighOpinionManager::kOffKey, true);
    server::Book* book = app.server.site()->library().find(kBook);
    ASSERT_TRUE(book);
    for (int extra = 0; extra < kExtraPaidChapters; ++extra) {
        server::Chapter& chapter =
            book->appendChapter(QString("续章%1").arg(extra), QString("续写的一段。\n").repeated(150));
        chapter.isPaid = true;
        chapter.price = 1;
    }
    app.server.site()->membership().setPackages({{.month = 1, .moneyHundredths = 650, .beanHundredths = 300}});
}

BookPtr shelfBook(App& app) {
    if (const BookPtr book = PLVBookMarkDataManager::sharedInstance().bookModelByID(kBook))
        return book;
    return app.addServerBook(kBook);
}

void rechargeInTheStore() {
    Outcomes outcomes;
    PelioPaySDK::rechargeWithParams(rechargeParams(), outcomes.completion());
    if (!ui::waitForView(localized("StringStoreSheetBuy")))
        return;
    write("store");
    ui::tap(localized("StringStoreSheetBuy"));
    std::ignore = waitFor([&] { return outcomes.calls.size() >= 2; });
}

void rechargeThroughWeChat(App& app) {
    auto* panel = new PLVRechargeInvokeViewController;
    panel->configCurTitle("充值");
    panel->configRechargeChannel(PLVRechargeChannel::WechatPay);
    panel->slideIntoViewController(app.topScreen(), nullptr, true);
    step(1s);
    ui::settle();
    if (ui::tap("recharge.tile.0") && ui::waitForView("wechat.pay.sheet")) {
        write("wechat");
        ui::tap(localized("StringSocialPayConfirm"));
        std::ignore = waitFor([] { return ui::isShown(localized("StringRechargePageRechargSuccessTitle")); });
    }
    panel->slideOutFromViewController(app.topScreen(), nullptr, true);
    step(1s);
}

// Reads forward to the next paid chapter and buys it on its page.
void buyTheNextChapter(App& app) {
    if (!reader().isShowing()) {
        open(app, shelfBook(app));
        if (!reader().isShowing())
            return;
    }
    const qint64 next = std::max<qint64>(place().first + 1, kFirstPaidIndex);
    const ChapterItemPtr chapter = hub().chapterByIndex(next);
    if (!chapter || !reader().gotoChapter(chapter))
        return;
    if (!waitFor([&] { return place().first == next; }))
        return;
    waitForPage();
    // The user leaves, and the app saves the place a moment later.
    LifeCycle::enterBackground();
    step(1s);
    settle();
    write(QString("place %1").arg(next));
    LifeCycle::enterForeground();
    if (!ui::tap("page.buy") || !ui::waitForView("purchase.panel"))
        return;
    settle();
    write(QString("chapter %1").arg(chapter->chapterID));
    ui::tap("purchase.buy");
    std::ignore = waitFor([] { return !hub().readingChapter->previewMode; });
}

void buyTheMembership(App& app) {
    ViewController* screen = app.topScreen();
    if (!screen)
        return;
    std::optional<bool> bought;
    port<MonthlyPurchases>().buyMonthly(*screen, std::nullopt, [&](bool done) { bought = done; });
    if (!ui::waitForView("monthly.package0"))
        return;
    ui::settle();
    if (!ui::tap("monthly.package0") || !ui::waitForView("monthly.panel"))
        return;
    settle();
    write("membership");
    ui::tap("purchase.buy");
    std::ignore = waitFor([&] { return bought.has_value(); });
    ui::pressKey(Qt::Key_Escape);
    step(1s);
}

[[noreturn]] void work() {
    App app;
    prepare(app);
    app.launch();
    app.server.deliverSwitch("isRelease", true);
    app.server.deliverSwitch("monthly", true);
    shelfBook(app);
    for (int turn = static_cast<int>(journal().size());; ++turn) {
        switch (turn % 4) {
        case 0:
            buyTheNextChapter(app);
            break;
        case 1:
            rechargeInTheStore();
            break;
        case 2:
            rechargeThroughWeChat(app);
            break;
        default:
            buyTheMembership(app);
        }
        step(500ms);
    }
}

int occurrences(const QStringList& lines, const QString& word) {
    return static_cast<int>(std::ranges::count_if(lines, [&](const QString& line) { return line.startsWith(word); }));
}

void check() {
    App app;
    prepare(app);
    app.launch();
    const QStringList lines = journal();

    // Every charge of the store is credited once; a receipt waiting from the blow is sent at this start.
    EXPECT_TRUE(waitFor([] { return storedReceipts().isEmpty() && PlatformStore::queue().isEmpty(); }))
        << "receipts left: " << storedReceipts().size();
    const QJsonObject charges = app.server.site()->store().all("charges");
    const QJsonObject credited = app.server.site()->store().all("creditedReceipts");
    for (auto charge = charges.begin(); charge != charges.end(); ++charge)
        EXPECT_TRUE(credited.contains(charge.key())) << "charged and not credited: " << charge.key().toStdString();
    EXPECT_LE(charges.size(), occurrences(lines, "store")) << "charged more often than the store was confirmed";

    // A WeChat payment is one order, credited once.
    const QJsonObject orders = app.server.site()->store().all("outsideOrders");
    int paid = 0;
    for (const QJsonValue& order : orders) {
        EXPECT_NE(order["state"], "paid") << "paid and not credited";
        paid += order["state"] == "credited";
    }
    EXPECT_LE(paid, occurrences(lines, "wechat"));

    // Each chapter is paid for once, whether the tap or the automatic purchase after it bought it.
    const QString user = PLVUserManager::sharedInstance().userId();
    const QJsonObject books = app.server.site()->store().get("buyRecords", user);
    const QJsonObject totals = books[kBook].toObject();
    EXPECT_EQ(totals["chapters"].toInteger(), totals["chapterIds"].toArray().size()) << "a chapter paid twice";
    EXPECT_LE(app.server.site()->membership().soldCount(), occurrences(lines, "membership"));

    // The app shows the server's balance.
    std::optional<BalanceResult> read;
    PLVUserManager::sharedInstance().wallet().updateBalance(nullptr, [&](BalanceResult result) { read = result; });
    ASSERT_TRUE(waitFor([&] { return read.has_value(); }));
    EXPECT_EQ(std::llround(PLVUserManager::sharedInstance().wallet().balance() * 100), serverBalance(app.server, user));

    // The place saved last is where the book opens, or further on.
    qint64 saved = -1;
    for (const QString& line : lines) {
        if (line.startsWith("place "))
            saved = line.mid(6).toLongLong();
    }
    if (saved >= 0) {
        open(app, shelfBook(app));
        EXPECT_GE(place().first, saved) << "the book lost its place";
    }
}

} // namespace

TEST(KilledApp, MoneyOnItsWayIsSettledOnceAfterTheBlow) {
    const QString role = killRole();
    if (role == "work")
        work();
    if (role == "check")
        return check();

    constexpr const char* kSteps[] = {"store", "wechat", "chapter", "membership"};
    killAndCheckInRounds(20261229, kDefaultRounds, kShortestLifeMs, kLongestLifeMs, [&] {
        return std::ranges::all_of(kSteps,
                                   [lines = journal()](const char* step) { return occurrences(lines, step) > 0; });
    });
    const QStringList lines = journal();
    for (const char* step : kSteps)
        EXPECT_GE(occurrences(lines, step), 1) << "no run got as far as " << step;
}

} // namespace pelio::test::reading
