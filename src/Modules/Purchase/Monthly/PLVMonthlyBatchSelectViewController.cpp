/*
 * Lists an offer's packages under two fixed rows and reports the choice through delegate.
 * configureDataModel may run before or after the view is built: it keeps the offer, and refreshes
 * the table only if there is one. A tapped package, the back button and a tap outside all end in
 * batchSelectResult, which puts the index right before the owner hears it. Since the fixed rows
 * come first, a package's place in m_dataArray is its row less topCellCount.
 */
#include "Modules/Purchase/Monthly/PLVMonthlyBatchSelectViewController.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Modules/Purchase/View/Cells/PLVBatchSelectCell.h"
#include "Modules/Purchase/View/Cells/PLVMonthlyIntroduceCell.h"
#include "Modules/Purchase/View/Cells/PLVMonthlyTipCell.h"
#include "Modules/WebPage/PLVPublicWebViewController.h"
#include "Platform/System/Port.h"
#include "Platform/System/Queues.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/Screen.h"
#include "Shared/Navigator.h"
#include "Shared/Toast/PLVToastManager.h"

namespace pelio {

namespace {

// The analytics numbers of the package rows run on from this one; the fifth stands for every later row.
constexpr int kFirstPackageEvent = 140016;
constexpr int kPrivilegeEvent = 140024;
constexpr int kRuleEvent = 140025;

// The click names of the first four package rows; later rows share one.
QString clickName(int row) {
    switch (row) {
    case 0:
        return Stat::Click_Monthly_SelectBatch1;
    case 1:
        return Stat::Click_Monthly_SelectBatch2;
    case 2:
        return Stat::Click_Monthly_SelectBatch3;
    case 3:
        return Stat::Click_Monthly_SelectBatch4;
    default:
        return Stat::Click_Monthly_SelectBatchOther;
    }
}

} // namespace

// The cells share this one object through its pointer. A change of display mode writes its mode
// and does not replace the object, so cells made earlier see it too.
PLVMonthlyBatchSelectViewController::PLVMonthlyBatchSelectViewController()
    : m_displayMode(std::make_shared<PLVBatchSelectDisplayMode>()) {}

// The table refers to this panel as its source; the tie is cut so that a table which goes later
// asks nothing of a panel already gone.
PLVMonthlyBatchSelectViewController::~PLVMonthlyBatchSelectViewController() {
    if (m_tableView)
        m_tableView->setSource(nullptr);
}

bool PLVMonthlyBatchSelectViewController::configureDataModel(const MonthlyPtr& model, qint64 selectedIndex) {
    // Without an offer there is nothing to choose: every report then carries -1.
    m_dataInfoModel = model;
    if (!model)
        return false;
    const MonthlyItemPtr chosen = model->getItemByIndex(selectedIndex);
    // An index that the offer does not hold becomes -1, which stands for no choice yet.
    m_dataSelectedIndex = chosen ? chosen->index : -1;
    m_dataArray = model->packages();
    // Before initContentView there is no table to refresh; that method measures the list itself
    // once it has made one.
    if (m_tableView) {
        m_tableView->reloadData();
        setTableContentHeight();
    }
    updateTitle();
    return true;
}

// Only a reader who never joined is invited to open a membership; members and lapsed members alike
// get the renewal title.
void PLVMonthlyBatchSelectViewController::updateTitle() {
    const bool never = PLVUserManager::sharedInstance().user().monthlyType == MonthlyType::None;
    configCurTitle(localized(never ? "StringMonthlyOpenTitle" : "StringMonthlyRenewTitle"));
}

void PLVMonthlyBatchSelectViewController::initBaseVars() {
    // Starts from the greatest height, because the packages are measured only once the table
    // exists.
    setContentHeight(maxContentViewHeight);
    m_displayMode->mode = baseDisplayMode().mode;
}

void PLVMonthlyBatchSelectViewController::initContentView() {
    PLVSlidePanelBaseViewController::initContentView();
    contentView()->setName("monthly.chooser");
    updateTitle();
    m_tableView = new TableView(QRectF(0, titleBarHeight(), screenWidth(), kInitialTableHeight));
    m_tableView->setName("monthly.packages");
    m_tableView->setSource(this);
    m_tableView->setAllowsMultipleSelection(false);
    m_tableView->setSeparatorColor(Qt::transparent);
    QObject::connect(m_tableView, &ListView::didSelect, this, [this](IndexPath path) {
        // The table's own highlight is dropped at once: the choice is shown through
        // m_dataSelectedIndex when the rows are drawn again.
        m_tableView->deselect(path);
        didSelectRow(path.row);
    });
    QObject::connect(m_tableView, &ScrollView::scrolled, this,
                     [this] { updateContentScollShadow(m_tableView->contentOffset().y()); });
    contentView()->addSubview(m_tableView);
    // Both calls need the table made above: configDisplayMode stops before painting when there is
    // none, and setTableContentHeight uses it unchecked.
    configDisplayMode(m_displayMode->isNight());
    setTableContentHeight();
}

// The limits hold for the whole panel, so the title bar is taken off them. Three packages want 135
// + 3 * 48 + 70 = 349; with a title bar of 44 the limits are 292 and 348, so the table gets 348,
// scrolls the rest, and the panel is 392 high.
void PLVMonthlyBatchSelectViewController::setTableContentHeight() {
    const double rows = kTopRowsHeight + kRowHeight * static_cast<double>(m_dataArray.size()) + kListBottom;
    const double wanted =
        std::clamp(rows, minContentViewHeight - titleBarHeight(), maxContentViewHeight - titleBarHeight());
    m_tableView->setHeight(wanted);
    setContentHeight(wanted + titleBarHeight());
    // The offer can be set while the content view is not there; the height kept by
    // setContentHeight is then all there is to change.
    if (contentView())
        contentView()->setHeight(contentHeight());
}

void PLVMonthlyBatchSelectViewController::configDisplayMode(bool night) {
    PLVSlidePanelBaseViewController::configDisplayMode(night);
    // Copied ahead of the check for a table, so that cells made later start in the right mode.
    m_displayMode->mode = baseDisplayMode().mode;
    if (!m_tableView)
        return;
    const QColor ground = m_displayMode->getColor("batchViewBackground", 1);
    contentView()->setBackgroundColor(ground);
    m_tableView->setBackgroundColor(ground);
    bottomSeperatorLine()->setHidden(true);
    m_tableView->reloadData();
}

int PLVMonthlyBatchSelectViewController::rowCount(TableView&, int) {
    return static_cast<int>(m_dataArray.size()) + topCellCount;
}

// setTableContentHeight counts the first two rows together as kTopRowsHeight, so a change to
// either cell's height has to be carried over there.
std::optional<double> PLVMonthlyBatchSelectViewController::rowHeight(TableView&, IndexPath path) {
    if (path.row == 0)
        return PLVMonthlyIntroduceCell::kCellHeight;
    if (path.row == 1)
        return PLVMonthlyTipCell::kCellHeight;
    return kRowHeight;
}

TableViewCell* PLVMonthlyBatchSelectViewController::cellForRow(TableView& table, IndexPath path) {
    if (path.row == 0) {
        // Made afresh each time, so that its buttons always answer to the panel as it is now.
        auto* cell = new PLVMonthlyIntroduceCell(m_displayMode);
        cell->setName("monthly.introduce");
        cell->delegate = [this](int type) { introduceCellClickWithType(type); };
        cell->adaptDisplayMode(m_displayMode);
        return cell;
    }
    if (path.row == 1) {
        auto* cell = table.dequeueAs<PLVMonthlyTipCell>("monthlyTipCellItem", m_displayMode);
        cell->setName("monthly.tip");
        // Set on each pass, since the cell may be a reused one.
        cell->delegate = [this] { ruleButtonClicked(); };
        cell->adaptDisplayMode(m_displayMode);
        return cell;
    }
    const int package = path.row - topCellCount;
    auto* cell = table.dequeueAs<PLVBatchSelectCell>("batchSelectCellItem", m_displayMode);
    // A reused cell may still hold another package: it gets its new figures first, and
    // updateMonthlyViewWithConfig then shows them.
    cell->configureMonthlyWithIndex(package, m_dataArray, m_dataSelectedIndex);
    cell->setName(QString("monthly.package%1").arg(package));
    cell->updateMonthlyViewWithConfig();
    cell->adaptDisplayMode(m_displayMode);
    return cell;
}

void PLVMonthlyBatchSelectViewController::didSelectRow(int row) {
    const int package = row - topCellCount;
    const MonthlyItemPtr item = m_dataArray.value(package);
    // The two top rows give -2 and -1, and a row past the end gives a null item; neither is a
    // choice.
    if (package < 0 || !item)
        return;
    reportClick(clickName(package), Stat::PageView_Monthly);
    // The seventh package sends 140016 + 4 = 140020, the same number as the fifth.
    reportEvent(kFirstPackageEvent + std::min(package, 4));
    // The item's own index is kept, not its row, because getItemByIndex is asked for it later.
    m_dataSelectedIndex = item->index;
    m_dataSelectedBeanId = item->beanId;
    m_tableView->reloadData();
    batchSelectResult(PLVMonthlyBatchSelectResult::Chose);
}

// With an offer but no valid index, the back button reports 0, the first package, while a tap
// outside reports -1. The corrected index is also kept, so the next report starts from it.
void PLVMonthlyBatchSelectViewController::batchSelectResult(PLVMonthlyBatchSelectResult result) {
    if (!m_dataInfoModel)
        m_dataSelectedIndex = -1;
    else if (m_dataSelectedIndex < 0 || !m_dataInfoModel->getItemByIndex(m_dataSelectedIndex))
        m_dataSelectedIndex = result == PLVMonthlyBatchSelectResult::Chose ? 0 : -1;
    if (delegate)
        delegate(result, m_dataSelectedIndex);
}

void PLVMonthlyBatchSelectViewController::introduceCellClickWithType(int type) {
    // Offline the page could not load: the button does nothing at all.
    if (!PLVNetWorkManager::isReachable())
        return;
    reportClick(Stat::Click_Monthly_Privilege, Stat::PageView_Monthly);
    reportEvent(kPrivilegeEvent);
    // The click has been reported by now, even if there is no navigation controller to open the
    // page on.
    if (NavigationController* navigation = port<Navigator>().mainNavViewController())
        navigation->pushViewController(new PLVPublicWebViewController(
            localized("StringMonthlyIntroduce"), PLVAppInfoManager::sharedInstance().monthlyPrerogativeHost(),
            PLVMonthlyIntroduceButton::pageAnchor(type)));
}

void PLVMonthlyBatchSelectViewController::ruleButtonClicked() {
    // Unlike the privilege buttons, this one tells the reader why no page opens.
    if (!PLVNetWorkManager::isReachable()) {
        PLVToastManager::showNotReachableErrorToastInView(view());
        return;
    }
    reportClick(Stat::Click_Monthly_Rule, Stat::PageView_Monthly);
    reportEvent(kRuleEvent);
    if (NavigationController* navigation = port<Navigator>().mainNavViewController())
        navigation->pushViewController(new PLVPublicWebViewController(
            localized("StringMonthlyRuleDescription"), PLVAppInfoManager::sharedInstance().monthlyRuleHost()));
}

} // namespace pelio
