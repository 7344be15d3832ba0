/*
 * Keeps two pairs of backdrop and strip, one for the recent book and one for an empty shelf, and
 * moves them with the grid. followGrid gives both pairs the same frames and alpha, hidden or not,
 * so setShowsRecentBook only has to switch which pair is seen. The static measures and the strip's
 * layout all come from coverFrameInStrip, so a change there moves the cover, the strip's height
 * and the resting frame together.
 */
#include "Modules/BookShelfClasses/BookShelfViews/PLVBookShelfTitleEventView.h"

#include "Modules/BookShelfClasses/BookShelfViews/PLVBookItemView.h"
#include "Modules/BookShelfClasses/BookShelfViews/ShelfMeasures.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Pictures.h"
#include "Shared/Progress/UIImageEffects.h"
#include "Shared/Theme/PLVAppThemeManager.h"
#include "Shared/Theme/PLVGlobalParameterDefine.h"

namespace pelio {
namespace {

constexpr double kCoverMargin = 20; // above and below
constexpr double kShortCoverMargin = 14;
constexpr double kCoverWidth = 78; // on a screen 320 points wide
constexpr double kShortCoverShare = 0.75;

// The shares of the grid's way that things follow.
constexpr double kStripFoldRate = 0.3;
constexpr double kNoticeFoldRate = 0.2;
constexpr double kStripStretchRate = 0.75;
constexpr double kAreaStretchRate = 0.9;

double coverMargin() {
    return isShortShelf() ? kShortCoverMargin : kCoverMargin;
}

// At a scale of 1 the cover is 78 by 104, and with 20 above and below the strip is 144 high. On a
// short shelf it is 58.5 by 78 with margins of 14, which makes 106.
QRectF coverFrameInStrip() {
    const double width = contentsScale() * kCoverWidth * (isShortShelf() ? kShortCoverShare : 1);
    return {contentsScale() * 20, coverMargin(), width, width * 4 / 3};
}

QRectF restingStripFrame() {
    return {0, kNavigationBarHeight, screenWidth(), PLVBookShelfTitleEventView::stripHeight()};
}

} // namespace

double PLVBookShelfTitleEventView::stripHeight() {
    return coverFrameInStrip().bottom() + coverMargin();
}

QRectF PLVBookShelfTitleEventView::restingCoverFrame() {
    // The cover's frame counts from the strip's corner; adding that corner turns it into a place
    // on the screen.
    return coverFrameInStrip().translated(restingStripFrame().topLeft());
}

PLVBookShelfTitleEventView::PLVBookShelfTitleEventView()
    : PLVUIView({0, 0, screenWidth(), restingStripFrame().bottom()}) {
    // followGrid relies on this: folding makes the view shorter than what it holds, and stretching
    // makes the backdrops wider than it.
    setClipsToBounds(true);
    addRecentStrip();
    // Added last, so this pair lies over the other until setShowsRecentBook hides one of them.
    addEmptyStrip();
}

void PLVBookShelfTitleEventView::addRecentStrip() {
    m_recentBackground = add<ImageView>(bounds());
    m_recentBackground->setContentMode(ContentMode::AspectFill);
    m_recentBackground->setBackgroundColor(Qt::black);

    m_recentStrip = add<View>(restingStripFrame());
    m_recentCover = m_recentStrip->add<PLVBookItemView>(coverFrameInStrip(), PLVBookItemView::Mode::Recent);
    m_recentCover->setName("shelf.recentCover");
    connect(m_recentCover->getBookCoverContentView(), &BookCoverView::pictureChanged, this,
            [this](const QImage& cover) {
                // If the effect yields no image, the backdrop before it stays.
                if (const QImage backdrop = UIImageEffects::imageByApplyingDarkEffectToImage(cover); !backdrop.isNull())
                    m_recentBackground->setImage(backdrop);
            });

    // 64 on screens of scale 1 and 2, and 96 on one of scale 3.
    const double buttonWidth = 64 * (screenScale() <= 1 ? screenScale() : screenScale() / 2);
    // In a strip 144 high the button runs from 98 to 124, level with the foot of the cover.
    m_continueButton = m_recentStrip->add<Button>(
        QRectF(width() - contentsScale() * 20 - buttonWidth, stripHeight() - 46, buttonWidth, 26));
    m_continueButton->setName("shelf.continue");
    m_continueButton->setTouchMargins({9, 9, 9, 9});
    m_continueButton->setBackgroundImage(picture("bookshelf_readlastbook_normal.png"));
    m_continueButton->setBackgroundImage(picture("bookshelf_readlastbook_highlighted.png"), ControlState::Highlighted);
    m_continueButton->setTitle(localized("StringBookShelfContinueRead"));
    m_continueButton->setTitleColor(themeColor("CommonTitleTextColor1"), ControlState::Highlighted);
    m_continueButton->setFont(appFont(12));
}

void PLVBookShelfTitleEventView::addEmptyStrip() {
    m_emptyBackground = add<ImageView>(bounds(), picture("bookshelf_emptyheader_background"));
    m_emptyBackground->setContentMode(ContentMode::AspectFill);

    m_emptyStrip = add<View>(restingStripFrame());
    const auto* image = m_emptyStrip->add<ImageView>(QRectF((width() - 60) / 2, 20, 60, 60),
                                                     picture("bookshelf_emptyrecent_image.png"));
    m_emptyStrip->add<Label>(QRectF(0, image->bottom() + 8, width(), 12), localized("StringBookShelfNoBookDescription"),
                             appFont(12), withAlpha(Qt::white, 0.5), Qt::AlignHCenter);
}

void PLVBookShelfTitleEventView::setShowsRecentBook(bool shows) {
    m_recentBackground->setHidden(!shows);
    m_recentStrip->setHidden(!shows);
    m_emptyBackground->setHidden(shows);
    m_emptyStrip->setHidden(shows);
}

void PLVBookShelfTitleEventView::setNoticeView(View* notice) {
    m_notice = notice;
    // At rest this is also where the view is cut off. The notice comes into sight once followGrid
    // is given a reservedHeight with room for it.
    notice->setY(m_recentStrip->bottom());
    addSubview(notice);
}

double PLVBookShelfTitleEventView::followGrid(double pull, double reservedHeight) {
    // At most one of fold and stretch differs from 0. reservedHeight must be above 0, as it bounds
    // the fold and divides it below. With 144 reserved, a pull of -72 takes 72 off the height,
    // lifts the strip by 21.6 and gives an alpha of 0.5; from -144 on, only the navigation bar's
    // height is left. A pull of 40 adds 36 to the height and lowers the strip by 30.
    const double fold = std::clamp(pull, -reservedHeight, 0.0);
    const double stretch = kAreaStretchRate * std::max(pull, 0.0);
    const double restingHeight = kNavigationBarHeight + reservedHeight;
    const double stripY = kNavigationBarHeight + (pull > 0 ? kStripStretchRate * pull : kStripFoldRate * fold);
    const double stripAlpha = 1 + fold / reservedHeight;

    setHeight(restingHeight + fold + stretch);
    // Grows by the stretch on all four sides, so its foot stays level with that of the view. While
    // folding it keeps its size and is cut off.
    const QRectF backdrop = QRectF(0, 0, width(), restingHeight).adjusted(-stretch, -stretch, stretch, stretch);
    m_recentBackground->setFrame(backdrop);
    m_emptyBackground->setFrame(backdrop);
    for (View* strip : {m_recentStrip, m_emptyStrip}) {
        strip->setY(stripY);
        strip->setAlpha(stripAlpha);
    }
    // Reads the strip's new place, so it must follow the loop. While folding, the notice covers
    // 0.3 + 0.2 of the way: 36 up for a fold of 72. While stretching, it keeps to the foot of the
    // view.
    if (m_notice)
        m_notice->setY(pull > 0 ? height() - m_notice->height() : m_recentStrip->bottom() + kNoticeFoldRate * fold);
    return stripAlpha;
}

View* PLVBookShelfTitleEventView::hitTest(QPointF point) {
    View* hit = PLVUIView::hitTest(point);
    // Backdrops, strips and the labels of the empty strip are found by the usual search too, but
    // count as no hit. The notice may have been deleted meanwhile, which leaves m_notice null.
    const bool isControl = hit && (hit == m_continueButton || hit->isDescendantOf(m_recentCover) ||
                                   (m_notice && hit->isDescendantOf(m_notice)));
    return isControl ? hit : nullptr;
}

} // namespace pelio
