/*
 * Drives the reader's menu overlay and its picture browser with simulated touches and stepped
 * time, then checks what is on screen, where it lies and which calls reach the delegate. The
 * overlay tests share a fixture that puts the overlay's view into a shown host and passes `heard`
 * as the delegate, whose string of letters records the order of events. Positions are measured
 * only after time has been stepped past the animation concerned. The bottom panel and the browser
 * are built directly from a frame or a picture, without the overlay.
 */
#include "Platform/System/Device.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/ScrollView.h"
#include "Platform/Ui/Slider.h"
#include "Reader/Menu/NVKAuxiliaryBottomPanelView.h"
#include "Reader/Menu/NVKAuxiliaryProgressView.h"
#include "Reader/Menu/NVKAuxiliaryViewController.h"
#include "Reader/Menu/NVKAuxiliaryViewControllerDelegate.h"
#include "Reader/Menu/ZBImageBrowserView.h"
#include "Reader/Theme/EKOThemeManager.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

namespace pelio {
namespace {

using test::step;

// Writes down what the overlay tells it, one letter an event.
struct Heard : NVKAuxiliaryViewControllerDelegate {
    void performActionForprogressChapterReturnButton() override { events += 'r'; }
    void performActionForReadingProgressSliderTouchDown() override { events += 'd'; }
    // A drag may report any number of changes, so a run of them is folded into one 'c'. A press,
    // three changes and a release on the slider then read "dci", however finely the movement is
    // cut up.
    void performActionForReadingProgressSliderChanged(double) override {
        if (!events.endsWith('c'))
            events += 'c';
    }
    void performActionForReadingProgressSliderTouchUpInside() override { events += 'i'; }
    void performActionForReadingProgressSliderTouchOutside() override { events += 'o'; }

    QString events;
};

class MenuOverlay : public testing::Test {
protected:
    // The theme's styles are loaded before the overlay is built from that theme. The overlay's
    // view goes into the host's view by hand, because addChild joins only the controllers here; a
    // complete hide takes the view out again.
    void SetUp() override {
        theme.loadThemeStyleConfig();
        overlay = new NVKAuxiliaryViewController(theme, heard);
        host->addChild(overlay);
        ui::show(host);
        host->view()->addSubview(overlay->view());
    }

    // Searches the overlay's whole view tree by object name and gives null when nothing matches.
    // Callers use the result unchecked, so a renamed view crashes the test instead of failing an
    // expectation.
    View* named(const QString& name) { return overlay->view()->findChild<View*>(name); }

    EKOThemeManager theme{resourcePath("readerSkin")};
    Heard heard;
    ViewController* host = new ViewController;
    NVKAuxiliaryViewController* overlay = nullptr;
};

TEST_F(MenuOverlay, SlidesInWhatTheMaskLeavesInAndWaitsForTheSwitchEitherWay) {
    const double height = overlay->view()->height();
    const struct {
        // The bits name what is left out of the slide, so 0 brings in the top panel, the bottom
        // panel and the day and night switch, while kTopPanelOnly leaves out the last two.
        unsigned options;
        bool bottomShown;
    } cases[] = {{0, true}, {NVKAuxiliaryViewController::kTopPanelOnly, false}};
    for (const auto& [options, bottomShown] : cases) {
        SCOPED_TRACE(options);
        bool shown = false;
        overlay->showAnimated(options, [&] { shown = true; });
        // 270 ms is just short of the 280 ms slide and the next 20 ms pass it, which pins the
        // completion between 270 and 290 ms for both masks.
        step(270ms);
        EXPECT_FALSE(shown) << "the switch's slide of 0.28 s runs even when it is left out";
        step(20ms);
        EXPECT_TRUE(shown);
        EXPECT_TRUE(ui::isShown("menu.back"));
        EXPECT_EQ(ui::isShown("menu.slider"), bottomShown);
        EXPECT_EQ(ui::isShown("reader.dayNight"), bottomShown);
        EXPECT_FALSE(ui::isShown("menu.progress")) << "only a chapter to show brings the progress panel";
        // The panel is 108 points high. Shown, its top is 108 above the overlay's lower edge; left
        // out, it waits with its top on that edge, just out of sight.
        EXPECT_EQ(overlay->bottomView().y(), bottomShown ? height - 108 : height);

        // A hide that leaves something out keeps the overlay in place; one of everything takes it away.
        bool hidden = false;
        // Only the top panel is left out of this hide, so the back button must stay while the
        // slider goes, and the overlay's view must keep its superview.
        overlay->hideAnimated(NVKAuxiliaryViewController::kWithoutTopPanel, [&] { hidden = true; });
        step(200ms);
        EXPECT_TRUE(hidden && overlay->view()->superview());
        EXPECT_TRUE(ui::isShown("menu.back"));
        EXPECT_FALSE(ui::isShown("menu.slider"));
        overlay->hideAnimated(0, [] {});
        step(200ms);
        EXPECT_FALSE(overlay->view()->superview());
        // The complete hide has detached the view. Without putting it back, the second case would
        // show an overlay that is in no window.
        host->view()->addSubview(overlay->view());
    }
}

TEST_F(MenuOverlay, EachSliderEventReachesItsOwnOperation) {
    overlay->showAnimated(0, [] {});
    // The slide must be over before the track is read, or the presses would aim at a place that
    // the slider is still leaving.
    step(300ms);
    auto* slider = ui::find<Slider>("menu.slider");
    const QRectF track = slider->screenFrame();

    ui::press(track.center());
    ui::moveTo(track.center() + QPointF(40, 0), 100ms);
    ui::release();
    ui::press(track.center());
    // The finger ends 2 points inside the track's right end but at y 100, far above it, so the
    // vertical distance alone makes this a release outside.
    ui::moveTo({track.right() - 2, 100}, 100ms);
    ui::release();
    EXPECT_EQ(heard.events, "dcidco") << "a release far from the slider is a release outside";

    // Clears the letters of both drags, so that an event sent by setting the value would stand
    // out.
    heard.events.clear();
    overlay->bottomView().setProgressBarValue(0.25);
    EXPECT_DOUBLE_EQ(slider->value(), 0.25);
    EXPECT_EQ(heard.events, "") << "setting the slider is not a slide";
}

TEST_F(MenuOverlay, TheProgressPanelShowsTenthsAndReturnsOnce) {
    overlay->showAnimated(0, [] {});
    step(300ms);
    const struct {
        double percent;
        QString text;
    } cases[] = {{0, "0.0%"}, {37.5, "37.5%"}, {100, "100.0%"}};
    // The percent runs from 0 to 100, not from 0 to 1, and keeps one decimal even when it is
    // whole: 100 becomes "100.0%".
    for (const auto& [percent, text] : cases) {
        overlay->progressView().showProgressViewWithChapterTitle("第三章 雨夜", percent);
        EXPECT_TRUE(ui::isShown(text)) << percent;
    }
    ui::tap("menu.return");
    // This second tap lands on a disabled button and must add no second 'r'.
    ui::tap(ui::find("menu.return"));
    EXPECT_EQ(heard.events, "r") << "the first press disables the button";
    // Showing the panel for another chapter enables the button again, so there is one return for
    // each showing.
    overlay->progressView().showProgressViewWithChapterTitle("第四章", 40);
    EXPECT_TRUE(ui::find("menu.return")->isEnabled());
}

TEST_F(MenuOverlay, KeepsItsEdgesWhenTheScreenGrows) {
    overlay->showAnimated(0, [] {});
    step(300ms);
    const QRectF before = overlay->view()->frame();
    // Only the host is resized, by 40 points across and 60 down. The overlay has to follow by
    // itself, and the checks below rest on that, hence the ASSERT.
    host->view()->setFrame(before.adjusted(0, 0, 40, 60));
    const QRectF after = overlay->view()->frame();
    ASSERT_EQ(after.size(), before.size() + QSizeF(40, 60));
    // Converts a view's bounds to the overlay's coordinates, so that distances to its edges can be
    // compared however deeply the view is nested.
    const auto inOverlay = [&](const char* name) {
        return named(name)->convertTo(named(name)->bounds(), overlay->view());
    };
    EXPECT_EQ(after.right() - inOverlay("reader.dayNight").right(), 15);
    // The slider's lower edge is 48 points below the top of the 108 point panel, which leaves 60
    // points beneath it.
    EXPECT_EQ(after.bottom() - inOverlay("menu.slider").bottom(), 108 - 48);
    EXPECT_EQ(after.right() - inOverlay("menu.nextChapter").right(), 15);
    EXPECT_EQ(after.right() - inOverlay("menu.return").right(), 10);
    EXPECT_EQ(after.right() - inOverlay("menu.book").right(), 7);
    // A fixed 114 points of the width are not the slider's, so the slider takes up the whole 40
    // points of growth.
    EXPECT_EQ(inOverlay("menu.slider").width(), after.width() - 114);

    // The slides follow the new edges.
    overlay->hideAnimated(NVKAuxiliaryViewController::kWithoutTopPanel, [] {});
    step(200ms);
    // Showing again must work out the end positions from the new height. With the old one the
    // panel would stop 60 points above the lower edge.
    overlay->showAnimated(0, [] {});
    step(300ms);
    EXPECT_EQ(overlay->bottomView().frame().bottom(), after.bottom());
    // The switch rests 15 points above the panel: 108 + 15 = 123.
    EXPECT_EQ(after.bottom() - inOverlay("reader.dayNight").bottom(), 123);
}

TEST(MenuBottomPanel, SpreadsItsFourButtonsOverTheWidth) {
    EKOThemeManager theme{resourcePath("readerSkin")};
    Heard heard;
    const struct {
        double width;
        // The first button stays at 18 and the gaps share the rest in whole points. From 320 to
        // 375 the width grows by 55, which is 18.33 for each of three steps, and the step grows
        // from 80 to 98.
        QList<double> lefts;
    } cases[] = {{320, {18, 98, 178, 258}}, {375, {18, 116, 214, 312}}};
    for (const auto& [width, lefts] : cases) {
        NVKAuxiliaryBottomPanelView panel({0, 0, width, 108}, theme, heard);
        QList<double> found;
        for (const char* name : {"menu.setting", "menu.catalog", "menu.brightness", "menu.more"}) {
            const View* button = panel.findChild<View*>(name);
            found.append(button->x());
            EXPECT_EQ(button->y(), 108 - 46);
        }
        EXPECT_EQ(found, lefts) << width;
    }
}

// Each button shows its icon over its caption, which is whole in either language.
TEST(MenuBottomPanel, EachButtonShowsItsIconOverItsWholeCaption) {
    EKOThemeManager theme{resourcePath("readerSkin")};
    Heard heard;
    for (const Language language : {Language::Chinese, Language::English}) {
        // The language is set before the panel is built, so that the captions are made in it.
        setLanguage(language);
        NVKAuxiliaryBottomPanelView panel({0, 0, 320, 108}, theme, heard);
        for (const char* name : {"menu.setting", "menu.catalog", "menu.brightness", "menu.more"}) {
            auto* button = panel.findChild<Button*>(name);
            // The frames are read at once, without waiting for a drawn frame, so the layout has to
            // be forced here.
            button->layoutIfNeeded();
            EXPECT_EQ(button->imageView()->frame(), QRectF(11, 3, 22, 22)) << name;
            const Label* caption = button->titleLabel();
            EXPECT_GE(caption->y(), 30) << name;
            EXPECT_LE(caption->frame().bottom(), button->height()) << name;
            EXPECT_EQ(caption->frame().center().x(), button->width() / 2) << name;
            // Measured with 1000 points to spread in, the caption gives its natural width. If that
            // is no more than its real width, nothing is cut off.
            EXPECT_LE(caption->sizeThatFits({1000, caption->height()}).width(), caption->width()) << name;
        }
    }
}

// The picture grows from its place on the page to the screen's width, centred, or showing the middle of one taller than
// the screen; the reader may zoom out until its whole height fits.
TEST(ImageBrowser, FitsThePictureToTheWidthAndShowsItsMiddle) {
    Device::setProfile({.screenSize = {320, 568}, .scale = 2});
    const struct {
        // The square of 100 grows by 3.2 to 320 and is centred at (568 - 320) / 2 = 124. The tall
        // one becomes 320 by 1280, is scrolled by (1280 - 568) / 2 = 356 to show its middle, and
        // fits whole at 568 / 1280 = 0.44375.
        QRectF place;
        double offsetY;
        QRectF fitted;
        double minimumZoom;
    } cases[] = {
        {{60, 200, 100, 100}, 0, {0, 124, 320, 320}, 1},
        {{60, 100, 100, 400}, 356, {0, -356, 320, 1280}, 0.44375},
    };
    for (const auto& [place, offsetY, fitted, minimumZoom] : cases) {
        auto* host = new ViewController;
        ui::show(host);
        QImage picture(place.size().toSize() * 2, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        auto* browser = host->view()->add<ZBImageBrowserView>(picture, place);
        View* shown = browser->findChild<View*>("reader.picture");
        auto* scroll = browser->findChild<ScrollView*>();
        ASSERT_TRUE(shown && scroll);

        step(700ms);
        EXPECT_EQ(browser->alpha(), 1);
        EXPECT_DOUBLE_EQ(scroll->contentOffset().y(), offsetY);
        EXPECT_EQ(shown->screenFrame(), fitted);
        // 0.1 is below both limits, so the scale that is read back is the limit itself.
        scroll->setZoomScale(0.1);
        EXPECT_DOUBLE_EQ(scroll->zoomScale(), minimumZoom);
        EXPECT_NEAR(shown->screenFrame().height(), std::min(fitted.height(), 568.0), 0.01);
    }
}

// A double tap zooms to three times, bringing the point tapped to the middle as far as the picture reaches, and back to
// the fitted size from any larger scale; for 0.65 s after it, taps do nothing.
TEST(ImageBrowser, ADoubleTapZoomsToThePointTappedAndBack) {
    Device::setProfile({.screenSize = {320, 568}, .scale = 2});
    auto* host = new ViewController;
    ui::show(host);
    QImage picture(200, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    auto* browser = host->view()->add<ZBImageBrowserView>(picture, QRectF(60, 200, 100, 100));
    // Closing may delete the browser or only detach it. The guarded pointer turns null on
    // deletion, so the last check holds for both.
    const QPointer<View> gone = browser;
    View* shown = browser->findChild<View*>("reader.picture");
    auto* scroll = browser->findChild<ScrollView*>();
    step(700ms);

    ui::doubleTapAt({80, 200});
    step(400ms);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 3);
    // The tap is at (80, 76) in the picture, which becomes (240, 228) at three times. Bringing
    // that to the screen's middle (160, 284) needs an offset of 80 across and -56 down; the latter
    // would uncover the space above the picture, so it is held at 0.
    EXPECT_EQ(shown->screenFrame(), QRectF(-80, 0, 960, 960)) << "the tap's point is pulled to the middle across";
    ui::doubleTapAt({80, 200});
    step(400ms);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 3) << "a second double tap within the guard does nothing";

    step(1s);
    // A scale of 2 is neither the fitted one nor the one a double tap gives, which shows that the
    // way back does not depend on having come from 3.
    scroll->setZoomScale(2);
    ui::doubleTapAt({200, 300});
    step(400ms);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 1);
    EXPECT_EQ(shown->screenFrame(), QRectF(0, 124, 320, 320));

    ui::tapAt({160, 284});
    step(1s);
    EXPECT_FALSE(gone && gone->superview()) << "once the guard is over, a tap closes it";
}

// Without a picture or with an empty place there is nothing to grow from: the browser stays empty and takes no tap.
TEST(ImageBrowser, BuildsNothingWithoutAPictureOrAPlace) {
    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const struct {
        QImage picture;
        // Width and height are zeroed in turn, because either one alone leaves no place to grow
        // from.
        QRectF place;
    } cases[] = {{QImage(), {60, 200, 100, 100}}, {picture, {60, 200, 0, 100}}, {picture, {60, 200, 100, 0}}};
    for (const auto& [image, place] : cases) {
        SCOPED_TRACE(testing::Message() << image.isNull() << ' ' << place.width() << 'x' << place.height());
        ZBImageBrowserView browser(image, place);
        EXPECT_TRUE(browser.frame().isEmpty());
        EXPECT_FALSE(browser.findChild<ScrollView*>());
        // A null hit lets the touch go on to whatever is beneath.
        EXPECT_FALSE(browser.hitTest({0, 0}));
    }
}

} // namespace
} // namespace pelio
