/*
 * Turns a cover round its left edge while the whole book grows from a small frame to the screen,
 * or shrinks back into it. The parts are built once, and the book's place changes only through its
 * transform. A run reports its first stage, starts the cover's swing and moves the book in two
 * chained animations. The callback of the second one brings the background back to full size and
 * reports the last stage.
 */
#include "Shared/OpenBook/PLVOpenBookAnimationView.h"

#include "Platform/System/Result.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Screen.h"

namespace pelio {
namespace {

// The total of 800 ms splits into 640 for the swing with its overshoot and 160 for settling on the
// exact frame.
constexpr Duration kSettleDuration = PLVOpenBookAnimationView::kDuration / 5;
constexpr Duration kSwingDuration = PLVOpenBookAnimationView::kDuration - kSettleDuration;
constexpr Duration kPageRenewalInterval = 200ms;
constexpr double kOvershoot = 0.01;
constexpr double kClosedMaskAlpha = 0.3;
constexpr double kRecededScale = 0.97;
constexpr double kViewerDistance = 800;

} // namespace

// The book is always as large as the screen and only its transform changes, so nothing is drawn twice.
PLVOpenBookAnimationView::PLVOpenBookAnimationView(Purpose purpose, const QRectF& coverFrame)
    : PLVUIView(screenBounds()), m_purpose(purpose), m_coverFrame(coverFrame), m_book(add<View>(bounds())),
      m_page(m_book->add<ImageView>(bounds())), m_mask(m_book->add<View>(bounds())),
      m_cover(m_book->add<ImageView>(bounds())) {
    setName("openBookAnimation");
    m_mask->setBackgroundColor(Qt::black);
    m_mask->setAlpha(0);
    m_cover->setAnchorPoint({0, 0.5});
    placeBook(purpose == Purpose::Open ? coverFrame : bounds());
}

// A view destroyed halfway through a run would otherwise leave the screen behind it shrunk.
PLVOpenBookAnimationView::~PLVOpenBookAnimationView() {
    scaleBackground(1);
}

void PLVOpenBookAnimationView::setCoverSnapshot(const QImage& cover) {
    m_cover->setImage(cover);
}

void PLVOpenBookAnimationView::setExtContentViewRef(View* content) {
    m_content = content;
    if (content)
        m_page->setImage(content->snapshot());
}

void PLVOpenBookAnimationView::openBookWithBlock(StageBlock block) {
    m_block = std::move(block);
    report(Stage::WillOpen);
    // m_content becomes null when the content view dies; the renewal then passes null on, and the
    // page keeps its last picture.
    m_pageRenewal = every(kPageRenewalInterval, this, [this] { setExtContentViewRef(m_content); });
    swingCover();
    m_mask->setAlpha(kClosedMaskAlpha);
    moveBook(bounds(), 1 + kOvershoot, 0, kRecededScale, Stage::DidOpen);
}

void PLVOpenBookAnimationView::closeBookWithBlock(StageBlock block) {
    m_block = std::move(block);
    report(Stage::WillClose);
    swingCover();
    scaleBackground(kRecededScale);
    moveBook(m_coverFrame, 1 - kOvershoot, kClosedMaskAlpha, 1, Stage::DidClose);
}

void PLVOpenBookAnimationView::swingCover() {
    const bool opens = m_purpose == Purpose::Open;
    // The cover turns in the book's own points, which are smaller on the screen while the book is.
    const double bookScale = opens ? m_coverFrame.width() / width() : 1;
    // For a cover 100 wide on a screen 400 wide, bookScale is 0.25 and the viewer stands 3200 book
    // points away, which are 800 on the screen.
    m_cover->setTransform({.rotationY = opens ? 0 : -M_PI_2, .perspective = -bookScale / kViewerDistance});
    m_cover->addAnimation(opens ? "bookCoverOpening" : "bookCoverClosing",
                          {.property = Property::RotationY,
                           .to = opens ? -M_PI_2 : 0,
                           .duration = kSwingDuration,
                           .curve = opens ? Curve::EaseOut : Curve::EaseIn});
}

void PLVOpenBookAnimationView::moveBook(const QRectF& target, double overshoot, double maskAlpha,
                                        double backgroundScale, Stage lastStage) {
    // At 0.97 a background 400 wide leaves 6 points bare on either side, and its superview's
    // colour shows there.
    if (m_background && m_background->superview())
        m_background->superview()->setBackgroundColor(Qt::black);

    // Neither callback looks at how its animation ended, so an interrupted step still leads on to
    // the last stage.
    const auto finish = [this, lastStage](bool) {
        m_pageRenewal.cancel();
        scaleBackground(1);
        report(lastStage);
    };
    const auto settle = [this, target, finish](bool) {
        animate(
            {.duration = kSettleDuration, .curve = Curve::EaseOut}, [&] { placeBook(target); }, this, finish);
    };
    const auto swing = [&] {
        placeBook(target, overshoot);
        m_mask->setAlpha(maskAlpha);
        scaleBackground(backgroundScale);
    };
    animate({.duration = kSwingDuration, .curve = Curve::EaseOut}, swing, this, settle);
}

// Scales about the book's centre and shifts that centre. On a screen of 400 by 800, a frame of 100
// by 200 at (50, 100) gives scales of 0.25 and a translation of (-100, -200).
void PLVOpenBookAnimationView::placeBook(const QRectF& frame, double scale) {
    m_book->setTransform({.scaleX = scale * frame.width() / width(),
                          .scaleY = scale * frame.height() / height(),
                          .translation = frame.center() - bounds().center()});
}

void PLVOpenBookAnimationView::scaleBackground(double scale) {
    if (m_background)
        m_background->setScale(scale);
}

void PLVOpenBookAnimationView::report(Stage stage) {
    emit stageReached(stage);
    complete(m_block, stage);
}

} // namespace pelio
