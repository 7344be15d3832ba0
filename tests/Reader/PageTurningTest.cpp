/*
 * Turns pages by finger, by flick and by direct call, in both transition styles, and checks the
 * colours on screen and the log of the data source. Pages are plain colours, so one pixel tells
 * which page is seen, and `Sheets` makes them on request and notes each question, start and end.
 * The later tests leave the controller out: one checks the geometry of the curl by numbers, the
 * other compares a curl view that is moved step by step with a new one drawn in the same pose.
 */
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Screen.h"
#include "Reader/Turning/CurlView.h"
#include "Reader/Turning/PageViewController.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

namespace pelio {
namespace {

using Style = PageViewController::TransitionStyle;

// Indexed by page number, so its length is also the number of sheets. The white of a sheet's back
// differs from all three.
const QList<QColor> kPageColors{Qt::red, Qt::green, Qt::blue};
const QColor kBackColor(Qt::white);

class ColoredPage : public TurnablePage {
public:
    ColoredPage(int number, bool isBack) : number(number), isBack(isBack) {
        view()->setBackgroundColor(isBack ? kBackColor : kPageColors[number]);
        ++alive;
    }
    ~ColoredPage() override { --alive; }

    // Counts the pages that exist at the moment, across tests as well, so that a page kept after
    // its turn is noticed.
    static inline int alive = 0;
    const int number;
    const bool isBack;
};

// Three sheets. The log has "?" for a question, "(" for the start of a turn, and ")" or "x" for its end.
class Sheets : public PageViewControllerDataSource {
public:
    // A curled sheet has two sides, and going back meets them in reverse: from the front of 1 to
    // the back of 0, then to the front of 0. When pages slide, the back is skipped.
    TurnablePage* viewControllerBefore(const PageViewController& turner, TurnablePage& page) override {
        const auto& shown = static_cast<ColoredPage&>(page);
        return shown.isBack ? make(shown.number, false) : make(shown.number - 1, curls(turner));
    }
    // The mirror of the way back: a curl goes from the front of 1 to its own back and then to the
    // front of 2.
    TurnablePage* viewControllerAfter(const PageViewController& turner, TurnablePage& page) override {
        const auto& shown = static_cast<ColoredPage&>(page);
        return curls(turner) && !shown.isBack ? make(shown.number, true) : make(shown.number + 1, false);
    }
    void willTransition() override { log += '('; }
    void didFinishAnimating(PageViewController&, bool, bool completed) override { log += completed ? ')' : 'x'; }
    bool claimsTap(TurnablePage&, QPointF) override { return false; }

    QString log;

private:
    static bool curls(const PageViewController& turner) { return turner.transitionStyle() == Style::PageCurl; }

    // The question is logged even when the number is out of range, so an attempt past either end
    // leaves "?" without a "(". The page is handed over to the caller.
    TurnablePage* make(int number, bool isBack) {
        log += '?';
        return number >= 0 && number < kPageColors.size() ? new ColoredPage(number, isBack) : nullptr;
    }
};

class PageTurning : public testing::TestWithParam<Style> {
protected:
    void SetUp() override {
        turner = new PageViewController(GetParam());
        turner->setDataSource(&sheets);
        turner->setShownPage(new ColoredPage(1, false));
        ui::show(turner);
    }

    int shown() const { return static_cast<ColoredPage*>(turner->shownPage())->number; }
    // The log of one turn that starts, as far as its start.
    QString start() const {
        // A curl needs two pages before it can start, the sheet's back and the front beneath it,
        // and so asks twice. A slide asks once.
        return GetParam() == Style::PageCurl ? "?"
                                               "?("
                                             : "?(";
    }
    // Waits until nothing moves, then returns the log and empties it, so that the next call sees
    // only what came later.
    QString takeLog() {
        ui::settle();
        return std::exchange(sheets.log, {});
    }

    Sheets sheets;
    PageViewController* turner = nullptr;
};

TEST_P(PageTurning, FollowsTheFingerAndTurnsOnlyWhenMeant) {
    EXPECT_EQ(takeLog(), "");

    ui::press({340, 333});
    // The finger has gone 180 points to the left: the left edge still shows page 1 while page 2 is
    // already uncovered on the right.
    ui::moveTo({160, 333}, 200ms);
    EXPECT_EQ(ui::colorAt({20, 333}), kPageColors[1]);
    EXPECT_EQ(ui::colorAt({370, 333}), kPageColors[2]);
    if (GetParam() == Style::PageCurl) {
        EXPECT_EQ(ui::colorAt({170, 333}), kBackColor);
        // Page 2 is pure blue, 255, so a value below 220 means that a shadow lies on it.
        EXPECT_LT(ui::colorAt({262, 333}).blue(), 220) << "the roll casts no shadow";
    }
    ui::moveTo({320, 333}, 200ms);
    // Holding still lets the finger's speed die away. It is released 20 points from its start, so
    // the turn is dropped and ends in "x".
    test::step(200ms);
    ui::release();
    EXPECT_EQ(takeLog(), start() + "x");
    EXPECT_EQ(shown(), 1);

    // 40 points are a short way, but the speed of the flick completes the turn.
    ui::flick({300, 333}, {260, 333});
    EXPECT_EQ(takeLog(), start() + ")");
    EXPECT_EQ(shown(), 2);

    // Page 2 is the last. The data source answers with null, so no turn may start.
    ui::drag({300, 333}, {50, 333});
    EXPECT_FALSE(takeLog().contains('('));

    ui::drag({50, 333}, {300, 333});
    ui::settle();
    EXPECT_EQ(shown(), 1);
    EXPECT_EQ(ui::colorAt({370, 333}), kPageColors[1]);
    test::settle();
    // Only the page shown may be left: the pages that were turned away or fetched for dropped
    // turns have been deleted.
    EXPECT_EQ(ColoredPage::alive, 1);
}

TEST_P(PageTurning, AFingerThatComesBackPastItsStartTurnsTheOtherWay) {
    ui::press({180, 333});
    ui::moveTo({100, 333}, 100ms);
    // Passing the start point at 180 drops the forward turn and begins a backward one under the
    // same finger. The log shows the first ended before the second starts.
    ui::moveTo({340, 333}, 200ms);
    ui::release();
    EXPECT_EQ(takeLog(), start() + "x" + start() + ")");
    EXPECT_EQ(shown(), 0);
}

TEST_P(PageTurning, APageDrawnBackAcrossTheScreenShowsThePageBefore) {
    ui::press({60, 333});
    ui::moveTo({375, 333}, 300ms);
    // Checked before the release: with the finger at the right edge, page 0 must already cover the
    // screen from side to side.
    EXPECT_EQ(ui::colorAt({200, 333}), kPageColors[0]);
    EXPECT_EQ(ui::colorAt({20, 333}), kPageColors[0]);
    ui::release();
    ui::settle();
    EXPECT_EQ(shown(), 0);
    EXPECT_EQ(ui::colorAt({200, 333}), kPageColors[0]);
}

TEST_P(PageTurning, EveryTurnThatStartsIsEnded) {
    turner->turnPage(TurnDirection::Backward);
    // The second turn is asked for while the first is still moving. The first has to be completed,
    // not dropped, before the next begins, which brings page 1 back.
    turner->turnPage(TurnDirection::Forward);
    EXPECT_EQ(takeLog(), start() + ")" + start() + ")");

    ui::press({340, 333});
    ui::moveTo({160, 333}, 100ms);
    // Setting a page during a drag ends the turn as not completed, and the same finger, still
    // down, must not start another.
    turner->setShownPage(new ColoredPage(0, false));
    ui::moveTo({20, 333}, 100ms);
    ui::release();
    EXPECT_EQ(takeLog(), start() + "x");
    EXPECT_EQ(ui::colorAt({370, 333}), kPageColors[0]);

    turner->turnPage(TurnDirection::Forward);
    // The turn in progress must report its end to the data source that is leaving; the "x" would
    // be missing if it were let go first.
    turner->setDataSource(nullptr);
    EXPECT_EQ(takeLog(), start() + "x");
}

// A turn that no finger leads is seen to move in the very frame that follows the key, before any time has passed: the
// sheet is lifted, or the page has slid, at the edge that it leaves from.
TEST_P(PageTurning, AKeyTurnMovesInItsFirstFrame) {
    // A sheet going forward leaves from the right edge, and one coming back enters at the left.
    // Both points are near the bottom.
    for (const auto [direction, edge] :
         {std::pair(TurnDirection::Forward, QPointF(374, 660)), std::pair(TurnDirection::Backward, QPointF(1, 660))}) {
        ASSERT_EQ(ui::colorAt(edge), kPageColors[1]);
        turner->turnPage(direction);
        EXPECT_NE(ui::colorAt(edge), kPageColors[1]) << (direction == TurnDirection::Forward ? "forward" : "back");
        ui::settle();
        // Puts page 1 back, since both directions are tried from it.
        turner->setShownPage(new ColoredPage(1, false));
    }
}

// Runs the tests of the fixture once for each style, with "Curl" or "Slide" at the end of their
// names.
INSTANTIATE_TEST_SUITE_P(Styles, PageTurning, testing::Values(Style::PageCurl, Style::Scroll),
                         [](const auto& info) { return info.param == Style::PageCurl ? "Curl" : "Slide"; });

TEST(CurlGeometry, BringsTheGripToTheTipAndLeavesTheBindingAlone) {
    const QSizeF sheet(375, 667);
    const QPointF grip(375, 667);
    for (const QPointF tip : {QPointF(360, 660), QPointF(200, 550), QPointF(40, 600), QPointF(-100, 100)}) {
        const CurlGeometry curl(sheet, grip, tip);
        // Compared with the curl's own tip, not the one asked for, because the curl may move it.
        EXPECT_LT((curl.project(grip) - curl.tip()).manhattanLength(), 0.01);
        // The sheet is 375 wide and bound on its left, so its corner cannot get farther than that
        // from (0, 667). The tip (-100, 100) would be about 576 away and has to be drawn in.
        EXPECT_LE(QLineF(curl.tip(), {0, 667}).length(), 375.01);
    }

    // With the grip carried to its mirror point the sheet is turned right over, and what lies past
    // the crest must be wholly left of the binding at x 0.
    const CurlGeometry turnedOver(sheet, grip, {-375, 667});
    EXPECT_LE(turnedOver.projectedBand(turnedOver.crestDepth(), turnedOver.farthestDepth()).boundingRect().right(), 0);
}

// A picture in which every pixel differs from its neighbours, so that a part drawn a pixel out of place shows.
QImage speckled(quint32 seed) {
    QImage picture((screenBounds().size() * screenScale()).toSize(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            // The multiplication wraps at 32 bits, which is well defined for unsigned numbers. The
            // same seed always gives the same picture, and different seeds keep front and back
            // apart.
            seed = seed * 1664525 + 1013904223;
            line[x] = qRgb(static_cast<int>(seed >> 24), static_cast<int>(seed >> 16) & 0xff, x & 0xff);
        }
    }
    // Gives one picture pixel to one screen pixel. Scaling would blend neighbours and could hide a
    // shift.
    picture.setDevicePixelRatio(screenScale());
    return picture;
}

// The sides of the sheet are painted from their pages a band at a time, as the sheet shows more of them; every frame
// must look as the sheet drawn afresh in that pose.
TEST(CurlView, DrawnPoseAfterPoseLooksAsDrawnAfresh) {
    auto* screen = new ViewController;
    ui::show(screen);
    View front(screenBounds());
    front.add<ImageView>(screenBounds(), speckled(1));
    View back(screenBounds());
    back.add<ImageView>(screenBounds(), speckled(2));
    // Both the stepped view and the fresh ones come from here with the same two pages, so a
    // difference in the frames can only come from the poses drawn before.
    const auto curlView = [&] {
        auto* view = screen->view()->add<CurlView>(screenBounds());
        view->setFront(PagePicture(&front));
        view->setBack(&back);
        return view;
    };
    const auto frame = [] {
        test::pump();
        return Screen::sharedInstance().grab();
    };

    struct Way {
        const char* name;
        QPointF grip, from, to;
        // The height in points of the arc that the tip follows: none at either end and the most
        // halfway. In the first way, step 6 of 12 puts the tip at about (0, 557), 110 above the
        // straight line.
        double lift;
        int steps;
    };
    const Way ways[] = {
        {"forward from the corner", {375, 667}, {375, 667}, {-375, 667}, 110, 12},
        {"forward from the middle", {375, 333}, {340, 333}, {-375, 333}, 0, 9},
        {"back onto the page", {375, 667}, {-375, 667}, {375, 667}, 110, 12},
        {"a finger that hardly moves", {375, 0}, {374, 2}, {368, 12}, 0, 6},
        {"a finger drawn up across the page", {375, 667}, {330, 640}, {60, 280}, 0, 8},
    };
    for (const Way& way : ways) {
        // This view lives through the whole way and carries over what it has painted, which is
        // what the comparison puts to the test.
        CurlView* stepped = curlView();
        for (int step = 0; step <= way.steps; ++step) {
            const double along = static_cast<double>(step) / way.steps;
            const QPointF tip = way.from + (way.to - way.from) * along - QPointF(0, way.lift * std::sin(along * 3.14));
            stepped->setHidden(false);
            stepped->setCurl(way.grip, tip);
            const QImage seen = frame();
            // Hidden while the fresh view is grabbed, as both lie in the same place on the screen.
            stepped->setHidden(true);

            CurlView* fresh = curlView();
            fresh->setCurl(way.grip, tip);
            const QImage drawnAfresh = frame();
            fresh->discard();
            // The comparison is exact, pixel by pixel, so even a slight difference in one band
            // fails and names the way and step.
            ASSERT_TRUE(seen == drawnAfresh) << way.name << ", step " << step;
        }
        stepped->discard();
    }
}

} // namespace
} // namespace pelio
