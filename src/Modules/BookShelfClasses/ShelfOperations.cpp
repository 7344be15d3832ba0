/*
 * Copies notice, banners and gift from the shared operation manager into members and builds the
 * shelf's views from them. The constructor does this once at start, and each update notification
 * does it again after a delay; that later pass also starts the launch pop-ups. Signals from the
 * shelf view drive the rest: a changed display state brings the notice bar, newly placed cells
 * move the badge, and edit mode hides both. The bar and the extra strip height that makes room for
 * it have to come and go together.
 */
#include "Modules/BookShelfClasses/ShelfOperations.h"

#include "CommonLibs/Statistics/Statistics.h"
#include "Handlers/OperationManager/PLVGiftView.h"
#include "Handlers/OperationManager/PLVNoticeView.h"
#include "Handlers/OperationManager/PLVOperationManager.h"
#include "Handlers/OperationManager/PopUpChain.h"
#include "Modules/BookShelfClasses/BookShelfViews/ShelfView.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Screen.h"
#include "Shared/Theme/PLVGlobalParameterDefine.h"

namespace pelio {
namespace {

constexpr double kGiftRightMargin = 15;
constexpr double kGiftBottomMargin = 64 + 15;
constexpr double kGiftClearance = 6; // between a lifted badge and the footer banner under it
constexpr QStringView kEmptyShelfBarColor = u"#70a7e3";

// No model gives no banner row. The callback holds its own copies of the jump type and address, so
// it does not depend on the model staying alive, and a banner with an empty address ignores the
// tap.
std::optional<ShelfBanner> shelfBanner(const std::optional<PLVBannerModel>& banner) {
    if (!banner)
        return std::nullopt;
    return ShelfBanner{.imgUrl = banner->imgUrl, .open = [jumpType = banner->jumpType, jumpUrl = banner->jumpUrl] {
                           if (!jumpUrl.isEmpty())
                               PLVOperationManager::sharedInstance().jump(jumpType, jumpUrl);
                       }};
}

} // namespace

ShelfOperations::ShelfOperations(const ShelfState& state, ShelfView& view, QObject* parent)
    : QObject(parent), m_state(state), m_view(view) {
    // Success and failure share one handler: after a failed update the shelf still takes over what
    // the manager holds, and the pop-ups still start.
    kUpdateOperationSuccessNotification.observe(this, [this] { responseOperationSuccess(); });
    kUpdateOperationFailureNotification.observe(this, [this] { responseOperationSuccess(); });
    connect(&m_view, &ShelfView::displayStateChanged, this, [this] {
        addNoticeView();
        placeGift();
    });
    connect(&m_view, &ShelfView::editModeChanged, this, [this](bool isEditing) { editModeChanged(isEditing); });
    connect(m_view.grid(), &ShelfGrid::cellsPlaced, this, [this] { placeGift(); });

    // Fetches the notice without building its bar; that waits for the display state to change,
    // when it is known whether the shelf has books.
    takePositions();
}

// Assigning the timer replaces a pending one, so two notifications within two seconds lead to a
// single take-over, two seconds after the second.
void ShelfOperations::responseOperationSuccess() {
    m_takeOver = after(kTakeOverDelay, this, [this] { takeOverOperations(); });
}

// The positions come first because addNoticeView() builds the bar for a filled shelf from the
// notice stored there.
void ShelfOperations::takeOverOperations() {
    takePositions();
    if (m_normalNotice)
        addNoticeView();
    PLVPopUpManager::shareInstance().startLaunchPass();
}

void ShelfOperations::takePositions() {
    auto& operations = PLVOperationManager::sharedInstance();
    // A newer notice does not change the text of a bar that is up.
    m_normalNotice = operations.normalNotice();
    // The grid gets its banners again just when one of them differs, and then always both, since
    // setBanners() takes the pair.
    if (operations.topBanner() != m_topBanner || operations.bottomBanner() != m_bottomBanner) {
        m_topBanner = operations.topBanner();
        m_bottomBanner = operations.bottomBanner();
        m_view.grid()->setBanners(shelfBanner(m_topBanner), shelfBanner(m_bottomBanner));
    }

    // The badge is made once; a later gift model does not change one that is already up. One that
    // arrives during edit mode starts transparent and untouchable, and editModeChanged(false)
    // brings it out.
    if (!m_giftView && operations.giftModel()) {
        constexpr double side = PLVGiftView::kSize;
        m_giftView = m_view.add<PLVGiftView>(QRectF(0, 0, side, side));
        m_giftView->setGift(*operations.giftModel());
        m_giftView->setAlpha(m_state.editStatus ? 0 : 1);
        m_giftView->setUserInteractionEnabled(!m_state.editStatus);
        placeGift();
    }
}

// Can be called any number of times: each of the two bars is built when its own pointer is empty,
// and none once the user has closed one.
void ShelfOperations::addNoticeView() {
    if (m_hasNormalNoticeRemoved)
        return;
    if (!m_state.currentBooks.isEmpty()) {
        if (m_normalNotice && !m_normalNoticeView) {
            addSpaceForNoticeView();
            loadNormalNoticeView();
        }
        return;
    }
    // The empty shelf reads the notice straight from the manager and needs no extra strip height,
    // since its bar lies on the empty shelf's own view.
    const std::optional<PLVNoticeModel>& notice = PLVOperationManager::sharedInstance().normalNotice();
    if (notice && !m_normalNoticeViewForEmptyShelf) {
        m_normalNoticeViewForEmptyShelf = makeNoticeView({0, 0, screenWidth(), PLVNoticeView::kHeight}, *notice);
        m_normalNoticeViewForEmptyShelf->setName("notice.bar.emptyShelf");
        m_normalNoticeViewForEmptyShelf->setBackgroundColor(colorWithHexString(kEmptyShelfBarColor));
        m_view.emptyShelfView()->addSubview(m_normalNoticeViewForEmptyShelf);
    }
}

void ShelfOperations::startNormalNoticeAnim() {
    for (PLVNoticeView* bar : {m_normalNoticeView.data(), m_normalNoticeViewForEmptyShelf.data()}) {
        if (bar)
            bar->startAnim();
    }
}

// Needs m_normalNotice to be set, which addNoticeView() checks. The pointer must be stored before
// editModeChanged() runs, because that does nothing about a missing bar.
void ShelfOperations::loadNormalNoticeView() {
    m_normalNoticeView = makeNoticeView({0, 0, screenWidth(), PLVNoticeView::kHeight}, *m_normalNotice);
    m_view.topArea()->setNoticeView(m_normalNoticeView);
    // A bar that comes during edit mode waits hidden, and so does its room.
    if (m_state.editStatus)
        editModeChanged(true);
}

// The new bar has no parent yet; the caller has to put it into a view. Both kinds of bar share the
// same close and click reports.
PLVNoticeView* ShelfOperations::makeNoticeView(const QRectF& frame, const PLVNoticeModel& notice) {
    auto* bar = new PLVNoticeView(frame);
    bar->setNoramlNotice(notice);
    bar->setCloseNoticeBlock([this] {
        reportClick(10009, Stat::Click_BookShelf_NormalNoticeClose, Stat::PageView_BookShelf);
        closeNoticeView();
    });
    bar->setClickNoticeBlock(
        [] { reportClick(10008, Stat::Click_BookShelf_NormalNoticeClick, Stat::PageView_BookShelf); });
    return bar;
}

void ShelfOperations::closeNoticeView() {
    // Closed for as long as the shelf lives, whatever later updates bring.
    m_hasNormalNoticeRemoved = true;
    // A reference to the member itself, so that clearing it below empties the right pointer.
    QPointer<PLVNoticeView>& bar =
        m_state.currentBooks.isEmpty() ? m_normalNoticeViewForEmptyShelf : m_normalNoticeView;
    // Must come before the pointer is cleared: removeSpaceForNoticeView() returns early without a
    // bar and the strip would stay too high.
    if (&bar == &m_normalNoticeView)
        removeSpaceForNoticeView();
    if (bar) {
        bar->stopAnim();
        bar->discard();
    }
    bar = nullptr;
}

void ShelfOperations::addSpaceForNoticeView() {
    if (!m_normalNotice)
        return;
    m_view.setRecentBookViewHeight(PLVBookShelfTitleEventView::stripHeight() + PLVNoticeView::kHeight);
    // The greater strip height moves the resting position, so the grid is put there again.
    m_view.grid()->setContentOffset(m_view.restingOffset());
}

void ShelfOperations::removeSpaceForNoticeView() {
    if (!m_normalNotice || !m_normalNoticeView)
        return;
    m_view.setRecentBookViewHeight(PLVBookShelfTitleEventView::stripHeight());
}

// The badge keeps to the lower right corner, except where the footer banner passes under it: it then stands just
// above that banner, so that the banner's picture and close button stay in reach.
void ShelfOperations::placeGift() {
    if (!m_giftView)
        return;
    constexpr double side = PLVGiftView::kSize;
    QRectF frame(screenWidth() - kGiftRightMargin - side, screenHeight() - kGiftBottomMargin - side, side, side);
    // Asked for in the shelf view's coordinates, the same ones the badge's frame uses.
    const std::optional<QRectF> banner = m_view.grid()->footerBannerFrame(&m_view);
    // The frame is stretched downwards by the clearance, so a near miss counts too. With the
    // badge's bottom at 489 and the banner's top at 490, the stretched frame reaches 495 and the
    // badge moves up to end at 484.
    if (banner && banner->intersects(frame.adjusted(0, 0, 0, kGiftClearance)))
        frame.moveBottom(banner->top() - kGiftClearance);
    m_giftView->setFrame(frame);
}

// Affects just the bar of the filled shelf and the badge. On leaving edit mode
// addSpaceForNoticeView() also returns the grid to its resting offset.
void ShelfOperations::editModeChanged(bool isEditing) {
    if (m_normalNoticeView) {
        if (isEditing) {
            removeSpaceForNoticeView();
        } else {
            addSpaceForNoticeView();
        }
        m_normalNoticeView->setHidden(isEditing);
    }
    if (m_giftView) {
        m_giftView->setAlpha(isEditing ? 0 : 1); // at once, without a fade
        m_giftView->setUserInteractionEnabled(!isEditing);
    }
}

} // namespace pelio
