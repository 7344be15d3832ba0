#include "Modules/BookShelfClasses/BookShelfViews/ShelfGrid.h"
#include "Platform/System/LifeCycle.h"
#include "Shared/TabBar/PLVTabbarView.h"
#include "support/AppHarness.h"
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
        else if (choice < 78)
            changeNetwork();
        else if (choice < 84)
            breakServer();
        else if (choice < 87)
            leaveAndReturn();
        else
            waitAWhile();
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
};

int settingFromEnvironment(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

} // namespace

TEST(RandomUse, AStrangersThumbsLeaveTheAppAnswering) {
    App app;
    app.launch();
    app.importBook("随手.txt", sampleNovel(4, 20));
    app.addServerBook("100");

    const auto seed = static_cast<quint32>(settingFromEnvironment("PELIO_RANDOM_SEED", kDefaultSeed));
    const int steps = settingFromEnvironment("PELIO_RANDOM_STEPS", kDefaultSteps);
    Stranger stranger(app, seed);
    for (int index = 0; index < steps && !testing::Test::HasFailure(); ++index)
        stranger.act();
    ASSERT_FALSE(testing::Test::HasFailure()) << "seed " << seed << ", last steps:\n" << stranger.story().toStdString();

    // Calm again: the server and the network behave, and the user backs out of whatever is open.
    Reachability::simulate(NetworkKind::WiFi);
    for (int back = 0; back < 8; ++back) {
        ui::pressKey(Qt::Key_Escape);
        ui::settle();
    }
    step(5s);
    ui::settle();
    EXPECT_TRUE(app.topScreen()) << stranger.story().toStdString();
    ui::screenshot("random-use-end");
    // Unless a book is still open, the tab bar leads home, and the shelf shows its books.
    if (ui::isShown(ui::find<PLVTabbarView>())) {
        app.tapTab(RootTab::BookShelf);
        EXPECT_TRUE(ui::find<ShelfGrid>() || ui::isShown(localized("StringBookShelfNoBookNotice")))
            << stranger.story().toStdString();
    }
}

} // namespace pelio::test
