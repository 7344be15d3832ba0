/*
 * Checks views, windows and the screen from outside: by their geometry, by what a touch at a point
 * hits and by the colours drawn there. Tests build a few coloured boxes, change them and compare
 * pixels loosely through one matcher, while the snapshot tests read a view's own picture. Asking
 * for a colour also brings the drawing up to date, so some tests do it just to get a frame between
 * two changes. Places on the screen are in points; those in a picture are in pixels, two to a
 * point in the snapshot and effects tests.
 */
#include "Platform/System/Device.h"
#include "Platform/Ui/BlurView.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/GradientView.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/QmlItem.h"
#include "Platform/Ui/ShapeView.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

#include <QPainter>

namespace pelio {
namespace {

View* addBox(View* parent, const QRectF& frame, const QColor& color) {
    auto* box = parent->add<View>(frame);
    box->setBackgroundColor(color);
    return box;
}

// Compares the summed differences of red, green and blue, so a total of 29 passes and 30 fails.
// Alpha is left out. A failure prints the colour found by name.
MATCHER_P(IsNear, expected, "") {
    const QColor wanted(expected);
    *result_listener << arg.name().toStdString();
    return std::abs(arg.red() - wanted.red()) + std::abs(arg.green() - wanted.green()) +
               std::abs(arg.blue() - wanted.blue()) <
           30;
}

TEST(View, FlexiblePartsShareTheGrowth) {
    const QRectF start(10, 10, 50, 20);
    // The parent grows by 100 both ways. Margins share growth in proportion to their size: 10 on
    // the left and 40 on the right take 20 and 80, which moves the child to x 30.
    const std::pair<Autoresizing, QRectF> cases[] = {
        {Flexible::None, start},
        {Flexible::Size, {10, 10, 150, 120}},
        {Flexible::Width | Flexible::TopMargin, {10, 110, 150, 20}},
        {Flexible::LeftMargin | Flexible::RightMargin, {30, 10, 50, 20}},
    };
    for (const auto& [flexible, expected] : cases) {
        View parent({0, 0, 100, 100});
        auto* child = parent.add<View>(start);
        child->setAutoresizing(flexible);
        parent.setSize({200, 200});
        EXPECT_EQ(child->frame(), expected) << flexible.toInt();
    }
}

TEST(View, ConvertsAndHitsThroughScrollingAndTransforms) {
    auto* page = ui::mainWindow()->add<View>(QRectF(0, 100, 300, 300));
    auto* box = addBox(page, {100, 550, 40, 40}, Qt::red);
    // Scrolling by 500 puts the box at 100 + 550 - 500 = 150 on the screen. Scaled about its top
    // left corner it covers 100 to 180 across and 150 to 230 down, so x 175 hits it and 185 hits
    // the page.
    page->setBoundsOrigin({0, 500});
    box->setAnchorPoint({0, 0});
    box->setScale(2);

    EXPECT_EQ(box->screenFrame(), QRectF(100, 150, 80, 80));
    // The point lies 80 points from the box's corner both ways, which the scale of 2 halves to 40.
    EXPECT_EQ(box->convertFrom(QPointF(180, 630), page), QPointF(40, 40));
    EXPECT_EQ(Screen::sharedInstance().hitTest({175, 225}), box);
    EXPECT_THAT(ui::colorAt({175, 225}), IsNear(Qt::red));
    EXPECT_EQ(Screen::sharedInstance().hitTest({185, 225}), page);
}

TEST(View, WhatIsDrawnOnTopIsWhatIsHit) {
    Window* window = ui::mainWindow();
    View* red = addBox(window, {0, 50, 100, 100}, Qt::red);
    View* green = addBox(window, {0, 50, 100, 100}, Qt::green);
    View* blue = addBox(window, {0, 50, 100, 100}, Qt::blue);
    // Touch and drawing are asked about the same point, so an order that only one of them follows
    // fails here.
    const auto expectOnTop = [](View* view) {
        EXPECT_EQ(Screen::sharedInstance().hitTest({50, 100}), view);
        EXPECT_THAT(ui::colorAt({50, 100}), IsNear(view->backgroundColor()));
    };

    window->bringSubviewToFront(red);
    expectOnTop(red);
    // From back to front the boxes are now red, green, blue; the next move makes it red, blue,
    // green.
    window->insertSubviewBelow(red, green);
    expectOnTop(blue);
    window->insertSubviewAbove(green, blue);
    expectOnTop(green);
    // The z position outranks the order of the subviews: red is still the rearmost of the three
    // there.
    red->setZPosition(5);
    expectOnTop(red);
    red->setHidden(true);
    green->removeFromSuperview();
    expectOnTop(blue);
    // A view taken out stays alive and can be added again, and it then comes in front of its
    // siblings.
    window->addSubview(green);
    expectOnTop(green);
}

TEST(View, RoundCornersCutSubviewsWhereverTheyMove) {
    View* card = addBox(ui::mainWindow(), {100, 100, 100, 100}, Qt::blue);
    card->setCornerRadius(30);
    card->setClipsToBounds(true);
    // The red box is a grandchild of the card, so the cut has to reach below the direct subviews.
    View* inner = addBox(card->add<View>(QRectF(0, 0, 100, 100)), {35, 35, 30, 30}, Qt::red);
    // The corner's arc is centred on (130, 130) with radius 30. This point is about 40 away and so
    // is cut off; (120, 120) is about 14 away and stays.
    EXPECT_THAT(ui::colorAt({102, 102}), IsNear(Qt::white));

    // As a panel that pops up from nothing is first drawn.
    card->setScale(0);
    inner->setOrigin({0, 0});
    // The colour does not matter here: this draws a frame while the card has no size and the inner
    // box has already moved, so the cut must come out right once the scale is back.
    ui::colorAt({});
    card->setScale(1);
    EXPECT_THAT(ui::colorAt({102, 102}), IsNear(Qt::white));
    EXPECT_THAT(ui::colorAt({120, 120}), IsNear(Qt::red));

    card->setCornerRadius(0);
    EXPECT_THAT(ui::colorAt({102, 102}), IsNear(Qt::red));
}

TEST(View, PaintsOnlyWhatChangedAndCanBeSeen) {
    struct Counting : PaintedView {
        void draw(QPainter& painter, const QRectF& rect) override {
            ++draws;
            painter.fillRect(rect, Qt::red);
        }
        int draws = 0;
    };
    auto* view = ui::mainWindow()->add<Counting>();
    view->setFrame(0, 50, 50.3, 50);
    // The one paint that counts. Moving the view by a fraction of a point and fading it must reuse
    // that picture, and a repaint asked for while it is hidden has to wait.
    ui::colorAt({});
    view->setX(10.4);
    view->setAlpha(0.9);
    ui::colorAt({});
    view->setHidden(true);
    view->setNeedsDisplay();
    ui::colorAt({});
    EXPECT_EQ(view->draws, 1);

    view->setAlpha(1);
    view->setHidden(false);
    // The view leaves before the waiting repaint is drawn, and a frame passes without it. Added
    // again, it must still come up painted.
    view->removeFromSuperview();
    ui::colorAt({});
    ui::mainWindow()->addSubview(view);
    EXPECT_THAT(ui::colorAt({30, 70}), IsNear(Qt::red));
}

TEST(View, SnapshotsAViewThatIsHiddenAndInNoWindow) {
    View view({30, 30, 100, 100});
    view.setHidden(true);
    view.setBackgroundColor(Qt::white);
    addBox(&view, {0, 50, 100, 50}, Qt::red);
    addBox(&view, {0, 0, 100, 100}, Qt::blue)->setHidden(true);

    // The area asked for runs from 20 to 120 but the view ends at 100, so the picture is 80 points
    // high. Pixel row 50 is 25 points down, at 45 in the view, above the red half that starts at
    // 50; row 70 is at 55, inside it. The view's own hidden state is ignored, but its hidden blue
    // subview is left out.
    const QImage image = view.snapshot({0, 20, 100, 100});
    EXPECT_EQ(pointSize(image), QSizeF(100, 80));
    EXPECT_THAT(image.pixelColor(10, 50), IsNear(Qt::white));
    EXPECT_THAT(image.pixelColor(10, 70), IsNear(Qt::red));
}

// A picture painted a band across it at a time, in bands that do not line up with anything drawn, is the whole
// picture, with pictures drawn at other sizes, gradients, text and cut corners.
TEST(View, SnapshotsABandAtATimeAsAWhole) {
    // The colour changes from pixel to pixel, so a band that is shifted or scaled differently
    // would show up in the exact comparison.
    QImage tile(37, 23, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < tile.height(); ++y) {
        for (int x = 0; x < tile.width(); ++x)
            tile.setPixel(x, y, qRgb(x * 7, y * 11, (x * y) & 0xff));
    }
    View page(screenBounds());
    page.setBackgroundPattern(tile);
    page.add<ImageView>(screenBounds(), tile.scaled(300, 500))->setAlpha(0.1);
    page.add<Label>(QRectF(13, 7, 200, 20), "第1章 渡口 Ferry", appFont(13), Qt::darkGray);
    View* card = addBox(&page, {40.5, 300, 200, 120}, Qt::white);
    card->setCornerRadius(9);
    card->setClipsToBounds(true);
    card->add<GradientView>(QRectF(-10, 20, 240, 90), QList<QColor>{Qt::red, withAlpha(Qt::blue, 0.4)});

    const QImage whole = page.snapshot();
    QImage bands;
    // Pixel rows where the bands begin and end. They are painted out of order, 611 to 843 first,
    // into an image that starts out null, so the first call has to make room for the whole
    // picture.
    const QList<int> rows{0, 15, 29, 611, 843, whole.height()};
    for (const int row : {3, 0, 4, 1, 2})
        page.snapshotRows(bands, rows[row], rows[row + 1] - rows[row]);
    EXPECT_TRUE(bands == whole);
}

TEST(View, SnapshotsAnEmbeddedItemWithoutWhatCoversIt) {
    struct Host : View {
        Host() : View({50, 100, 100, 100}) { embedItem(createQmlItem("import QtQuick\nRectangle { color: 'red' }")); }
    };
    auto* host = ui::mainWindow()->add<Host>();
    addBox(ui::mainWindow(), screenBounds(), Qt::blue);

    // Pixel (100, 100) is the middle of the host, the same spot as (100, 150) on the screen, where
    // the blue cover is seen instead.
    EXPECT_THAT(host->snapshot().pixelColor(100, 100), IsNear(Qt::red));
    EXPECT_THAT(ui::colorAt({100, 150}), IsNear(Qt::blue));
}

TEST(View, DrawsItsEffects) {
    Window* window = ui::mainWindow();

    View* card = addBox(window, {20, 40, 100, 80}, Qt::white);
    card->setCornerRadius(10);
    card->setShadow({.color = Qt::black, .radius = 5, .offset = {0, 4}});
    card->setBorder(2, kAccentColor);

    auto* ring = window->add<ShapeView>(QRectF(150, 40, 80, 80));
    ring->setPath(ShapeView::ring(ring->bounds()));
    ring->setStroke(Qt::red, 6);
    ring->setStrokeEnd(0.4);

    View* fading = window->add<View>(QRectF(260, 40, 80, 80));
    addBox(fading, fading->bounds(), Qt::blue);
    QLinearGradient mask(0, 0, 0, 80);
    // Over 80 points the mask is opaque down to 16 and clear from 64, so the view is blue 5 points
    // down and gone at 75.
    mask.setStops({{0.2, Qt::black}, {0.8, Qt::transparent}});
    fading->setMask(mask);

    addBox(window, {20, 150, 100, 100}, Qt::black);
    // The black box ends at x 120, beneath the middle of the blur, where black and the white
    // window mix to about 128.
    window->add<BlurView>(QRectF(70, 170, 100, 60))->setCornerRadius(12);
    window->add<GradientView>(QRectF(200, 150, 140, 100), QList<QColor>{Qt::red, Qt::blue});

    View* cover = addBox(window, {60, 320, 150, 150}, Qt::darkGreen);
    cover->add<Label>(cover->bounds(), "封面 Cover", appFont(20), Qt::white, Qt::AlignHCenter);
    cover->setAnchorPoint({0, 0.5});
    // Turned by 60 degrees about its left edge, the cover is 75 points wide and its far side comes
    // 130 nearer. Dividing by 1 - 130/400 = 0.675 puts the right edge at 60 + 111 = 171 and its
    // top at 395 - 111 = 284, so (165, 300) is covered and (200, 395) is not.
    cover->setTransform({.rotationY = -M_PI / 3, .perspective = -1.0 / 400});

    addBox(window, {250, 320, 100, 100}, Qt::yellow)->setBackgroundPattern(iconPicture("star-fill", 20, Qt::red));
    // Only 0.4 of a pixel thick and starting at pixel 1120.6; it must fill row 1121, which the
    // last check reads.
    addBox(window, {20, 560.3, 300, 0.2}, Qt::black);

    const QImage frame = ui::screenshot("view-effects");
    const auto at = [&](double x, double y) { return frame.pixelColor(qRound(2 * x), qRound(2 * y)); };
    EXPECT_THAT(at(21, 80), IsNear(kAccentColor));
    EXPECT_LT(at(70, 124).red(), 200) << "shadow";
    EXPECT_THAT(at(132, 80), IsNear(Qt::white)) << "the shadow fades out";
    EXPECT_THAT(at(230, 80), IsNear(Qt::red));
    EXPECT_THAT(at(150, 80), IsNear(Qt::white)) << "beyond the stroke's end";
    EXPECT_THAT(at(300, 45), IsNear(Qt::blue));
    EXPECT_THAT(at(300, 115), IsNear(Qt::white));
    EXPECT_NEAR(at(120, 200).red(), 128, 50) << "the blurred edge";
    EXPECT_THAT(at(165, 300), IsNear(Qt::darkGreen)) << "the near edge is taller";
    EXPECT_THAT(at(200, 395), IsNear(Qt::white));
    EXPECT_THAT(at(100, 560.5), IsNear(Qt::black)) << "a hairline never vanishes";
}

// A line thinner than a point shows as whole pixels of the screen's scale, whether it clips or not and wherever it lies
// on the half points. A line of a point clips to its bounds as ever, and a clip of no size still hides all.
class Hairline : public testing::TestWithParam<double> {};

TEST_P(Hairline, ShowsAtTheNearestWholePixel) {
    const double scale = GetParam();
    // Set before the window is first asked for, so that everything below is laid out and drawn at
    // this scale.
    Device::setProfile({.screenSize = {320, 568}, .scale = scale});
    struct Line {
        double thickness;
        Qt::Orientation orientation;
        bool clips;
        double at; // the top of a line across, the left of a line down
        QRectF frame() const {
            return orientation == Qt::Horizontal ? QRectF(10, at, 100, thickness) : QRectF(at, 300, thickness, 100);
        }
    };
    const QList<Line> lines{
        {0.5, Qt::Horizontal, false, 20},  {0.5, Qt::Horizontal, false, 30.5}, {0.5, Qt::Horizontal, true, 40},
        {0.5, Qt::Horizontal, true, 50.5}, {0.5, Qt::Vertical, false, 20},     {0.5, Qt::Vertical, false, 30.5},
        {0.5, Qt::Vertical, true, 40},     {0.5, Qt::Vertical, true, 50.5},    {1, Qt::Horizontal, false, 60},
        {1, Qt::Horizontal, true, 70},     {1, Qt::Vertical, false, 60},       {1, Qt::Vertical, true, 70},
    };
    Window* window = ui::mainWindow();
    for (const Line& line : lines)
        addBox(window, line.frame(), Qt::black)->setClipsToBounds(line.clips);
    View* collapsed = window->add<View>(QRectF(200, 20, 100, 0));
    collapsed->setClipsToBounds(true);
    // Reaches 5 points above and below its parent, which has no height; without the clip it would
    // cover the point checked at the end.
    addBox(collapsed, {0, -5, 100, 10}, Qt::black);

    const QImage frame = ui::screenshot(QString("hairlines-%1x").arg(scale));
    const double pixels = frame.devicePixelRatio();
    for (const Line& line : lines) {
        // In the frame's pixels: the line's edge on the scale's nearest pixel, and as thick as whole pixels of it.
        const int first = qRound(std::round(line.at * scale) / scale * pixels);
        // A line of 0.5 at 30.5 starts at 31 and is 1 point thick at scale 1; at scale 2 it stays
        // at 30.5 and is half a point thick.
        const int count = qRound(std::ceil(line.thickness * scale) / scale * pixels);
        const bool across = line.orientation == Qt::Horizontal;
        const int along = qRound((across ? line.frame().center().x() : line.frame().center().y()) * pixels);
        std::string drawn;
        // Reads two pixels beyond either side, so a line that is shifted, too thick or blurred
        // into its neighbours fails too.
        for (int pixel = first - 2; pixel < first + count + 2; ++pixel)
            drawn += qGray(across ? frame.pixel(along, pixel) : frame.pixel(pixel, along)) < 128 ? '#' : '.';
        EXPECT_EQ(drawn, ".." + std::string(count, '#') + "..")
            << line.thickness << " pt " << (across ? "across" : "down") << (line.clips ? ", clipping," : "") << " at "
            << line.at;
    }
    EXPECT_THAT(frame.pixelColor(QPoint(250, 20) * pixels), IsNear(Qt::white)) << "a clip of no size hides all";
}

INSTANTIATE_TEST_SUITE_P(Scales, Hairline, testing::Values(1.0, 2.0));

TEST(Screen, StacksWindowsByLevelAndHandsOnTheKey) {
    Screen& screen = Screen::sharedInstance();
    Window* main = ui::mainWindow();
    Window first(WindowLevel::Alert);
    Window second(WindowLevel::Alert);
    Window notice(WindowLevel::StatusBar);
    notice.setLetsTouchesThrough(true);
    first.setBackgroundColor(Qt::red);
    second.setBackgroundColor(Qt::green);
    first.makeKeyAndVisible();
    second.makeKeyAndVisible();
    notice.show();

    // Sorted by level first and by order of showing within a level: the notice was shown last but
    // lies beneath both alerts.
    EXPECT_THAT(screen.windows(), testing::ElementsAre(main, &notice, &first, &second));
    EXPECT_THAT(ui::colorAt({100, 100}), IsNear(Qt::green));
    second.hide();
    EXPECT_EQ(screen.keyWindow(), &first);
    EXPECT_EQ(screen.hitTest({100, 100}), &first);
    first.hide();
    EXPECT_EQ(screen.keyWindow(), main);
    // The notice still lies over the main window here but lets the touch through.
    EXPECT_EQ(screen.hitTest({100, 100}), main);

    screen.setBrightness(0);
    // The lowest brightness leaves about a quarter of the light: white falls from 255 to about 64.
    EXPECT_NEAR(ui::colorAt({100, 100}).red(), 64, 3);
}

} // namespace
} // namespace pelio
