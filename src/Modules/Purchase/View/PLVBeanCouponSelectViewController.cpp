/*
 * Shows one of three views in a slide-up panel, a coupon list, a spinner or a notice, and passes
 * the chosen coupon id to the delegate. configureWithType stores the coupons and the loading flag;
 * autoShowViews picks the view from those two, and setTableContentHeight fits the panel.
 * initContentView builds all three views before the first pick, so a non-null m_tableView serves
 * as the sign that the others exist too. Rows are shifted by one against m_beanArray, since row 0
 * declines a coupon. Taps, the back button and the closing touch all end in report.
 */
#include "Modules/Purchase/View/PLVBeanCouponSelectViewController.h"

#include "CommonLibs/Statistics/Statistics.h"
#include "Modules/Purchase/View/Cells/PLVBeanCouponSelectCell.h"
#include "Platform/System/Queues.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/Spinner.h"

namespace pelio {
namespace {

constexpr double kListInsetBottom = 8;
constexpr double kNoCouponRowBand = 48; // the no-coupon row without its margins
constexpr double kPictureSize = 60;
constexpr double kSpinnerSize = 12;
// Picture, gaps and the two texts are centred as one block.
constexpr double kNoticeBlock = 20 + 14 + 8 + 12;

} // namespace

PLVBeanCouponSelectViewController::PLVBeanCouponSelectViewController()
    : m_displayMode(std::make_shared<PLVCouponSelectDisplayMode>()) {}

PLVBeanCouponSelectViewController::~PLVBeanCouponSelectViewController() {
    // The table may outlive this object for a moment and must not ask it for rows any more. It is
    // null if the panel was never shown.
    if (m_tableView)
        m_tableView->setSource(nullptr);
}

void PLVBeanCouponSelectViewController::configureWithType(int type, const QList<BeanCouponPtr>& coupons,
                                                          qint64 selectedId, bool loading) {
    m_type = type;
    m_beanArray = coupons;
    // An id means nothing without coupons, so an empty list resets the choice to kNone whatever id
    // was passed.
    m_dataSelectedID = coupons.isEmpty() ? CouponId::kNone : selectedId;
    m_isShowLoading = loading;
    // The data alone is kept until the views are built; autoShowViews would use null pointers
    // here. initContentView shows the stored state later.
    if (!m_tableView)
        return;
    autoShowViews();
    m_tableView->reloadData();
    setTableContentHeight();
}

void PLVBeanCouponSelectViewController::initBaseVars() {
    setContentHeight(maxContentViewHeight);
    m_displayMode->mode = baseDisplayMode().mode;
}

void PLVBeanCouponSelectViewController::initContentView() {
    PLVSlidePanelBaseViewController::initContentView();
    contentView()->setName("coupon.panel");
    contentView()->setBackgroundColor(m_displayMode->getColor("couponViewBackground", 1));
    configCurTitle(localized("StringPurchaseSelectCouponTitle"));
    // None of the three init methods adds its view to the panel. autoShowViews does that and
    // touches the spinner, both placeholder views and the table, so it has to come last.
    initNoCouponView();
    initLoadingView();
    initTableView();
    autoShowViews();
}

// Builds the notice for an empty list. Picture and texts are placed from top to bottom, each label
// measured from the bottom of the one above. With a height of 290, for example, the picture starts
// at (290 - 54 - 60) / 2 = 88, the title at 88 + 60 + 20 = 168 and the notice at 168 + 14 + 8 =
// 190.
void PLVBeanCouponSelectViewController::initNoCouponView() {
    const double width = screenWidth();
    const double height = minContentViewHeight - titleBarHeight();
    m_noCouponView = new View(QRectF(0, titleBarHeight(), width, height));
    m_noCouponView->setName("coupon.none");
    m_noCouponImageView = m_noCouponView->add<ImageView>(
        QRectF((width - kPictureSize) / 2, (height - kNoticeBlock - kPictureSize) / 2, kPictureSize, kPictureSize));
    // The picture is decoration and takes no touches.
    m_noCouponImageView->setUserInteractionEnabled(false);
    m_noCouponTitleLabel = m_noCouponView->add<Label>(QRectF(0, m_noCouponImageView->bottom() + 20, width, 14),
                                                      localized("StringPurchaseNoCoupon"), appFont(14), Qt::gray);
    m_noCouponTitleLabel->setAlignment(Qt::AlignHCenter);
    m_noCouponNoticeLabel =
        m_noCouponView->add<Label>(QRectF(0, m_noCouponTitleLabel->bottom() + 8, width, 12),
                                   localized("StringPurchaseNoCouponNotice"), appFont(12), Qt::gray);
    m_noCouponNoticeLabel->setAlignment(Qt::AlignHCenter);
    // Needs the picture and both labels, so it runs after they are made.
    updateNoCouponViewDisplayMode();
}

void PLVBeanCouponSelectViewController::initLoadingView() {
    const double height = minContentViewHeight - titleBarHeight();
    m_loadingCouponView = new View(QRectF(0, titleBarHeight(), screenWidth(), height));
    m_loadingCouponView->setName("coupon.loading");
    m_waitingTip =
        m_loadingCouponView->add<Spinner>(m_displayMode->isNight() ? Spinner::Style::White : Spinner::Style::Gray);
    // The spinner is centred in its own view, whose height is the panel's minimum without the
    // title bar, the same as that of the notice.
    m_waitingTip->setFrame(
        QRectF((screenWidth() - kSpinnerSize) / 2, (height - kSpinnerSize) / 2, kSpinnerSize, kSpinnerSize));
}

void PLVBeanCouponSelectViewController::initTableView() {
    m_tableView = new TableView(QRectF(0, titleBarHeight(), screenWidth(), minContentViewHeight - titleBarHeight()));
    m_tableView->setName("coupon.list");
    m_tableView->setSource(this);
    m_tableView->setAllowsMultipleSelection(false);
    m_tableView->setSeparatorColor(Qt::transparent);
    m_tableView->setContentInset(QMarginsF(0, 0, 0, kListInsetBottom));
    m_tableView->setBackgroundColor(m_displayMode->getColor("couponViewBackground", 1));
    QObject::connect(m_tableView, &ListView::didSelect, this, [this](IndexPath path) {
        // Clears the table's own highlight; the lasting mark comes from isChosen, which cellForRow
        // derives from m_dataSelectedID.
        m_tableView->deselect(path);
        didSelectRow(path.row);
    });
    QObject::connect(m_tableView, &ScrollView::scrolled, this,
                     [this] { updateContentScollShadow(m_tableView->contentOffset().y()); });
    setTableContentHeight();
}

// One of three: the list, the spinner while the coupons are on their way, or the notice that there are none.
void PLVBeanCouponSelectViewController::autoShowViews() {
    // The spinner is stopped and taken out first and returns only if the list is empty and still
    // loading. With coupons present the loading flag has no effect.
    m_waitingTip->stopAnimating();
    m_loadingCouponView->removeFromSuperview();
    if (m_beanArray.isEmpty()) {
        if (m_isShowLoading) {
            contentView()->addSubview(m_loadingCouponView);
            m_waitingTip->startAnimating();
        } else {
            contentView()->addSubview(m_noCouponView);
        }
        m_tableView->removeFromSuperview();
    } else {
        contentView()->addSubview(m_tableView);
        m_noCouponView->removeFromSuperview();
    }
    // The views were just added to the same parent, so the title bar has to be brought above them
    // again.
    keepTitleBarTop();
    onMain(this, [this] { autoShowContentScollShadow(false, false); });
}

// Fits the list to the no-coupon row, the coupons and the bottom inset. The limits of 336 and 392
// hold for the whole panel, so the title bar is taken off for the list and added back for the
// content. Without coupons the minimum is used, which matches the height of the spinner and notice
// views.
void PLVBeanCouponSelectViewController::setTableContentHeight() {
    const double title = titleBarHeight();
    double height = minContentViewHeight - title;
    if (const auto count = static_cast<double>(m_beanArray.size()); count > 0)
        height = std::clamp(PLVBeanCouponSelectCell::kCellHeight * count + kListInsetBottom + kNoCouponRowBand,
                            minContentViewHeight - title, maxContentViewHeight - title);
    m_tableView->setHeight(height);
    setContentHeight(height + title);
    if (contentView())
        contentView()->setHeight(contentHeight());
}

int PLVBeanCouponSelectViewController::sectionCount(TableView&) {
    return m_beanArray.isEmpty() ? 0 : 1;
}

// One row more than there are coupons: three coupons give rows 0 to 3, and row 2 shows
// m_beanArray[1]. An empty list has no rows at all, not even the declining one.
int PLVBeanCouponSelectViewController::rowCount(TableView&, int) {
    return m_beanArray.isEmpty() ? 0 : static_cast<int>(m_beanArray.size()) + 1;
}

std::optional<double> PLVBeanCouponSelectViewController::rowHeight(TableView&, IndexPath path) {
    return path.row == 0 ? PLVBeanCouponNoneSelectCell::kCellHeight : PLVBeanCouponSelectCell::kCellHeight;
}

TableViewCell* PLVBeanCouponSelectViewController::cellForRow(TableView& table, IndexPath path) {
    if (path.row == 0) {
        auto* cell = table.dequeueAs<PLVBeanCouponNoneSelectCell>("selectCouponViewNoneCellItem", m_displayMode);
        // The declining row is marked only after an explicit decline. With kNone, where nothing
        // has been chosen, it stays unmarked.
        cell->isChosen = m_dataSelectedID == CouponId::kDeclined;
        cell->setName("coupon.row0");
        cell->adaptDisplayMode(m_displayMode);
        return cell;
    }
    auto* cell = table.dequeueAs<PLVBeanCouponSelectCell>("selectCouponViewCellItem", m_displayMode);
    const BeanCouponPtr coupon = m_beanArray.value(path.row - 1);
    cell->isChosen = coupon && coupon->beanId == m_dataSelectedID;
    // Coupon rows start at 1, so the last one equals the size of the list. A single coupon is both
    // top and bottom. The flags are set on each call because a reused cell keeps those of its
    // former row.
    cell->isTop = path.row == 1;
    cell->isBottom = path.row == m_beanArray.size();
    cell->configureWithCouponModel(coupon);
    cell->setName(QString("coupon.row%1").arg(path.row));
    cell->adaptDisplayMode(m_displayMode);
    return cell;
}

void PLVBeanCouponSelectViewController::didSelectRow(int row) {
    // The old choice is dropped before the row is checked, so a row outside the list leaves
    // nothing chosen and reports nothing. The row may equal the size, since row 0 is not a coupon.
    m_dataSelectedID = CouponId::kNone;
    if (row < 0 || row > m_beanArray.size())
        return;
    m_dataSelectedID = row == 0 ? CouponId::kDeclined : m_beanArray.at(row - 1)->beanId;
    // Reloading moves the mark to the new row before the delegate hears of the choice.
    m_tableView->reloadData();
    report(kChooserChose);
}

void PLVBeanCouponSelectViewController::backButtonClickAction() {
    // Any type other than kTypePurchase is counted under the monthly page.
    const bool monthly = m_type != kTypePurchase;
    const QString page = monthly ? "ios_pv_monthly" : "ios_pv_buy";
    // Only kNone counts as no coupon here. A declined coupon takes the other branch and is sent
    // with the value of kDeclined as its id.
    if (m_dataSelectedID == CouponId::kNone)
        reportClick(monthly ? "ios_click_monthly_selectcouponnone" : "ios_click_buy_selectcoupon_none", page);
    else
        reportClick(monthly ? "ios_click_monthly_selectcouponid" : "ios_click_buy_selectcoupon", page,
                    {{"id", QString::number(m_dataSelectedID)}});
    // Going back confirms the current choice, whereas the closing touch below reports
    // kChooserClosed. Both pass the same id, so the delegate has to tell them apart by the result.
    report(kChooserChose);
}

void PLVBeanCouponSelectViewController::spaceSingleTouchAction() {
    report(kChooserClosed);
}

void PLVBeanCouponSelectViewController::report(int result) {
    if (auto* delegate = m_delegate.get())
        delegate->beanCouponSelectResult(result, m_dataSelectedID);
}

void PLVBeanCouponSelectViewController::configDisplayMode(bool night) {
    PLVSlidePanelBaseViewController::configDisplayMode(night);
    // Read after the base class has switched, and stored even without views, so that a panel built
    // later starts in the right mode.
    m_displayMode->mode = baseDisplayMode().mode;
    if (!m_tableView)
        return;
    const QColor ground = m_displayMode->getColor("couponViewBackground", 1);
    contentView()->setBackgroundColor(ground);
    m_tableView->setBackgroundColor(ground);
    updateNoCouponViewDisplayMode();
}

void PLVBeanCouponSelectViewController::updateNoCouponViewDisplayMode() {
    // If the mode has no picture under this key, the current one stays.
    if (const auto name = m_displayMode->getImageName("couponNone"))
        m_noCouponImageView->setImage(picture(*name));
    const QColor text = m_displayMode->getColor("noneCouponText", 1);
    m_noCouponTitleLabel->setTextColor(text);
    m_noCouponNoticeLabel->setTextColor(text);
}

} // namespace pelio
