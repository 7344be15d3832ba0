#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Content/ReaderData/EKODataManager.h"
#include "Modules/BookShelfClasses/BookShelfViews/ShelfGrid.h"
#include "Modules/MoreTabClasses/MineTabPorts.h"
#include "Modules/Payment/PaymentParams.h"
#include "Platform/System/LifeCycle.h"
#include "Reader/Root/NVKRootViewController.h"
#include "Shared/Ports/LaterFeatures.h"
#include "Shared/TabBar/PLVTabbarView.h"
#include "support/AppHarness.h"
#include "support/AppPayments.h"
#include "support/AppReader.h"

#include <QRandomGenerator>

#include <deque>

// A stranger's thumbs: taps, drags, backs, network changes and server faults at random, from a seed that can be given
// again. PELIO_RANDOM_STEPS and PELIO_RANDOM_SEED make the run longer or another one.
namespace pelio::test {
namespace {

constexpr int kDefaultSteps = 400;
constexpr quint32 kDefaultSeed = 20261228;
constexpr size_t kRememberedSteps = 30;
constexpr auto kPaidBook = "300";
// Enough paid chapters that the stranger does not run out of them.
constexpr int kExtraPaidChapters = 30;

// Where beans and chapters change hands: buying, offers, coupons, the membership, recharges and the balance.
const QStringList kMoneyEndpoints = {"/iosapi/buy/index",
                                     "/iosapi/chapterbatchbuy/index",
                                     "/iosapi/consume/matchticket",
                                     "/iosapi/month/*",
                                     "/iosapi/ticket/*",
                                     "/api/ios/*",
                                     "/iosapi/userinfo/info",
                                     "/sandbox/*"};

class Stranger {
public:
    explicit Stranger(App& app, quint32 seed) : m_app(app), m_random(seed) {}

    void act() {
        const int choice = below(100);
        if (choice < 45)
            tap();
        else if (choice < 60)
            drag();
        else if (choice < 68)
            note("back"), ui::pressKey(Qt::Key_Escape);
        else if (choice < 72)
            note("long press"), ui::longPressAt(anywhere());
        else if (choice < 77)
            changeNetwork();
        else if (choice < 82)
            breakServer();
        else if (choice < 85)
            leaveAndReturn();
        else if (choice < 89)
            openMoneyScreen();
        else if (choice < 94)
            pressMoneyButton();
        else if (choice < 97)
            breakMoney();
        else
            waitAWhile();
    }

    // Held replies go out at last.
    void releaseAll() {
        for (const QString& pattern : std::exchange(m_held, {}))
            m_app.server.release(pattern);
    }

    // The last steps, for a failure to show how it came about.
    QString story() const {
        QStringList lines(m_story.begin(), m_story.end());
        return lines.join('\n');
    }

private:
    int below(int bound) { return static_cast<int>(m_random.bounded(bound)); }
    void note(const QString& step) {
        m_story.push_back(step);
        if (m_story.size() > kRememberedSteps)
            m_story.pop_front();
    }

    QPointF anywhere() {
        const QRectF screen = screenBounds();
        return {screen.left() + m_random.bounded(screen.width()), screen.top() + m_random.bounded(screen.height())};
    }

    void tap() {
        const QPointF point = anywhere();
        note(QString("tap %1,%2").arg(point.x()).arg(point.y()));
        ui::tapAt(point);
        step(Duration(below(600)));
    }

    void drag() {
        const QPointF from = anywhere();
        const QPointF to = anywhere();
        note(QString("drag %1,%2 to %3,%4").arg(from.x()).arg(from.y()).arg(to.x()).arg(to.y()));
        below(2) ? ui::flick(from, to) : ui::drag(from, to);
    }

    void changeNetwork() {
        const auto kind = static_cast<NetworkKind>(below(5));
        note(QString("network %1").arg(static_cast<int>(kind)));
        Reachability::simulate(kind);
    }

    void breakServer() {
        switch (below(3)) {
        case 0:
            note("server answers 500");
            m_app.server.fail("*", 500, 1 + below(5));
            break;
        case 1:
            note("server answers nothing");
            m_app.server.reply("*", server::Response{}, 1 + below(5));
            break;
        default:
            note("server answers garbage");
            m_app.server.reply("*", server::Response::bytes("\xff\xfe<{\"", "application/json"), 1 + below(5));
        }
    }

    // The panels and pages where money moves, opened as a link or a page's button would open them.
    void openMoneyScreen() {
        switch (below(5)) {
        case 0:
            return buyInTheReader();
        case 1:
            note("recharge");
            port<Navigator>().GotoRecharge(RechargeKind::WithoutPartnerEntry, below(2));
            break;
        case 2:
            note("membership");
            port<MonthlyScreens>().showMonthlyArea();
            break;
        case 3:
            note("coupons");
            port<PaidReadingPages>().showCouponInfo();
            break;
        default:
            note("balance");
            port<RechargeScreens>().showMyBalance();
        }
        step(Duration(below(1500)));
    }

    void buyInTheReader() {
        note("buy in the reader");
        // Buying is tried where there is a network; its faults come from the server.
        Reachability::simulate(NetworkKind::WiFi);
        NVKRootViewController& reading = reading::reader();
        if (!reading.isShowing()) {
            const BookPtr book = PLVBookMarkDataManager::sharedInstance().bookModelByID(kPaidBook);
            if (!book || !port<Navigator>().showReaderWithBook(book, ReaderOrigin::BookShelf, {}))
                return;
            step(1s);
            // The first book's guide goes at a tap.
            if (ui::isShown("reader.guide"))
                ui::tap("reader.guide");
        }
        if (EKODataManager::sharedInstance().readingBook &&
            EKODataManager::sharedInstance().readingBook->bookID == kPaidBook) {
            reading.gotoChapter(EKODataManager::sharedInstance().chapterByIndex(3 + below(3 + kExtraPaidChapters)));
            step(1s);
        }
        // The page's offer and then the panel take a moment; a stranger may buy at once or wander off.
        for (const char* button : {"page.buy", "purchase.buy"}) {
            step(2s);
            View* view = ui::find(button);
            if (!view || !ui::isShown(view) || below(4) == 0)
                return;
            note(QString("press ") + button);
            ui::tapAt(view->screenFrame().center());
        }
        step(Duration(below(1500)));
    }

    // A stranger finds the buttons that spend or bring beans more often than chance would.
    void pressMoneyButton() {
        static const QStringList kNames = {"page.buy",          "purchase.buy",      "recharge.tile.0",
                                           "recharge.tile.1",   "recharge.method.0", "recharge.method.1",
                                           "recharge.method.2", "monthlyArea.join",  "vip.pay",
                                           "coupon.row0",       "balance.recharge",  "batch.row0"};
        static const QStringList kTextKeys = {"StringStoreSheetBuy", "StringSocialPayConfirm",
                                              "StringTolvexVerdictSuccess"};
        const int pick = below(static_cast<int>(kNames.size() + kTextKeys.size()));
        const QString target = pick < kNames.size() ? kNames[pick] : localized(kTextKeys[pick - kNames.size()]);
        View* view = ui::find(target);
        if (!view || !ui::isShown(view))
            return;
        note("press " + target);
        ui::tapAt(view->screenFrame().center());
        step(Duration(below(1500)));
    }

    void breakMoney() {
        const QString pattern = kMoneyEndpoints[below(static_cast<int>(kMoneyEndpoints.size()))];
        const int times = 1 + below(3);
        switch (below(5)) {
        case 0:
            note("money answers 500 at " + pattern);
            return m_app.server.fail(pattern, 500, times);
        case 1:
            note("money answers nothing at " + pattern);
            return m_app.server.reply(pattern, server::Response{}, times);
        case 2:
            note("money answers garbage at " + pattern);
            return m_app.server.reply(pattern, server::Response::bytes("\xff\xfe<{\"", "application/json"), times);
        case 3:
            note("money connection cut at " + pattern);
            return m_app.server.cut(pattern, below(40), times);
        default:
            if (m_held.contains(pattern)) {
                note("money held replies go at " + pattern);
                m_held.removeAll(pattern);
                return m_app.server.release(pattern);
            }
            note("money replies held at " + pattern);
            m_held.append(pattern);
            m_app.server.hold(pattern);
        }
    }

    void leaveAndReturn() {
        note("background and back");
        LifeCycle::enterBackground();
        step(Duration(below(8000)));
        LifeCycle::enterForeground();
    }

    void waitAWhile() {
        const Duration wait(below(5000));
        note(QString("wait %1 ms").arg(wait.count()));
        step(wait);
    }

    App& m_app;
    QRandomGenerator m_random;
    std::deque<QString> m_story;
    QStringList m_held;
};

// The server's word and the app's agree: the balance is the same, no chapter was paid for twice, and every store
// charge that the app kept has reached the server.
void expectLedgersAgree(App& app, const QString& story) {
    std::optional<int> retried;
    PLVRechargeManager::retryFailedReceipt([&](int code, int) { retried = code; });
    EXPECT_TRUE(waitFor([&] { return retried.has_value(); })) << story.toStdString();
    EXPECT_TRUE(payments::storedReceipts().isEmpty()) << "a charge that never reached the server\n"
                                                      << story.toStdString();

    const QString user = PLVUserManager::sharedInstance().userId();
    std::optional<BalanceResult> read;
    PLVUserManager::sharedInstance().wallet().updateBalance(nullptr, [&](BalanceResult result) { read = result; });
    ASSERT_TRUE(waitFor([&] { return read.has_value(); }));
    const qint64 serverBalance = app.server.site()->payments().balanceOf(user);
    EXPECT_GE(serverBalance, 0);
    EXPECT_EQ(std::llround(PLVUserManager::sharedInstance().wallet().balance() * 100), serverBalance)
        << story.toStdString();

    // Each book's totals count the chapters of every purchase, and list each chapter once.
    const QJsonObject books = app.server.site()->store().get("buyRecords", user);
    for (auto book = books.begin(); book != books.end(); ++book) {
        const QJsonObject totals = book.value().toObject();
        EXPECT_EQ(totals["chapters"].toInteger(), totals["chapterIds"].toArray().size())
            << "a chapter of book " << book.key().toStdString() << " was paid for twice\n"
            << story.toStdString();
    }
}

int settingFromEnvironment(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

} // namespace

TEST(RandomUse, AStrangersThumbsLeaveTheAppAnswering) {
    App app;
    app.launch();
    // A reader with an account, whom purchases do not send to the login screen first.
    app.server.addAccount("13800138000", "abc123");
    app.server.logIn("13800138000", "abc123");
    app.importBook("随手.txt", sampleNovel(4, 20));
    app.addServerBook("100");
    {
        server::Book* book = app.server.site()->library().find(kPaidBook);
        ASSERT_TRUE(book);
        for (int extra = 0; extra < kExtraPaidChapters; ++extra) {
            server::Chapter& chapter =
                book->appendChapter(QString("加章%1").arg(extra), QString("一段正文。\n").repeated(200));
            chapter.isPaid = true;
            chapter.price = 1 + extra % 3;
        }
    }
    app.addServerBook(kPaidBook);

    const auto seed = static_cast<quint32>(settingFromEnvironment("PELIO_RANDOM_SEED", kDefaultSeed));
    const int steps = settingFromEnvironment("PELIO_RANDOM_STEPS", kDefaultSteps);
    Stranger stranger(app, seed);
    for (int index = 0; index < steps && !testing::Test::HasFailure(); ++index)
        stranger.act();
    ASSERT_FALSE(testing::Test::HasFailure()) << "seed " << seed << ", last steps:\n" << stranger.story().toStdString();

    // Calm again: the server and the network behave, and the user backs out of whatever is open.
    stranger.releaseAll();
    app.server.clearScripts();
    Reachability::simulate(NetworkKind::WiFi);
    for (int back = 0; back < 8; ++back) {
        ui::pressKey(Qt::Key_Escape);
        ui::settle();
    }
    step(5s);
    ui::settle();
    EXPECT_TRUE(app.topScreen()) << stranger.story().toStdString();
    ui::screenshot("random-use-end");
    expectLedgersAgree(app, stranger.story());
    // Unless a book is still open, the tab bar leads home, and the shelf shows its books.
    if (ui::isShown(ui::find<PLVTabbarView>())) {
        app.tapTab(RootTab::BookShelf);
        EXPECT_TRUE(ui::find<ShelfGrid>() || ui::isShown(localized("StringBookShelfNoBookNotice")))
            << stranger.story().toStdString();
    }
}

} // namespace pelio::test
