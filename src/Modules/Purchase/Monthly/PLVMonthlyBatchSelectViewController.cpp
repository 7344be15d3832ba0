#include "Modules/Purchase/Monthly/PLVMonthlyBatchSelectViewController.h"

#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Modules/Purchase/View/Cells/PLVBatchSelectCell.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Screen.h"

namespace pelio {

namespace {

// The analytics numbers of the package rows run on from this one; the fifth stands for every later row.
constexpr int kFirstPackageEvent = 140016;

// The click names of the first four package rows; later rows share one.
QString clickName(int row) {
    return row < 4 ? QString("ios_click_monthly_selectbatch%1").arg(row + 1)
                   : QString("ios_click_monthly_selectbatchother");
}

} // namespace

PLVMonthlyBatchSelectViewController::PLVMonthlyBatchSelectViewController()
    : m_displayMode(std::make_shared<PLVBatchSelectDisplayMode>()) {}

PLVMonthlyBatchSelectViewController::~PLVMonthlyBatchSelectViewController() {
    if (m_tableView)
        m_tableView->setSource(nullptr);
}

bool PLVMonthlyBatchSelectViewController::configureDataModel(const MonthlyPtr& model, qint64 selectedIndex) {
    if (!model)
        return false;
    m_dataInfoModel = model;
    const MonthlyItemPtr chosen = model->getItemByIndex(selectedIndex);
    m_dataSelectedIndex = chosen ? chosen->index : -1;
    m_dataArray = model->info.value_or(QList<MonthlyItemPtr>());
    if (m_tableView) {
        m_tableView->reloadData();
        setTableContentHeight();
    }
    updateTitle();
    return true;
}

void PLVMonthlyBatchSelectViewController::updateTitle() {
    const bool never = PLVUserManager::sharedInstance().user().monthlyType == MonthlyType::None;
    configCurTitle(localized(never ? "StringMonthlyOpenTitle" : "StringMonthlyRenewTitle"));
}

void PLVMonthlyBatchSelectViewController::initBaseVars() {
    setContentHeight(maxContentViewHeight);
    m_displayMode->mode = baseDisplayMode().mode;
}

void PLVMonthlyBatchSelectViewController::initContentView() {
    PLVSlidePanelBaseViewController::initContentView();
    contentView()->setName("monthly.chooser");
    updateTitle();
    m_tableView = new TableView(QRectF(0, titleBarHeight(), screenWidth(), maxContentViewHeight - titleBarHeight()));
    m_tableView->setName("monthly.packages");
    m_tableView->setSource(this);
    m_tableView->setAllowsMultipleSelection(false);
    m_tableView->setSeparatorColor(Qt::transparent);
    m_tableView->setContentInset(QMarginsF(0, kListInset, 0, kListInset));
    QObject::connect(m_tableView, &ListView::didSelect, this, [this](IndexPath path) {
        m_tableView->deselect(path);
        didSelectRow(path.row);
    });
    contentView()->addSubview(m_tableView);
    configDisplayMode(m_displayMode->isNight());
    setTableContentHeight();
}

void PLVMonthlyBatchSelectViewController::setTableContentHeight() {
    const double wanted = std::clamp(kRowHeight * static_cast<double>(m_dataArray.size()) + 2 * kListInset,
                                     minContentViewHeight - titleBarHeight(), maxContentViewHeight - titleBarHeight());
    m_tableView->setHeight(wanted);
    setContentHeight(wanted + titleBarHeight());
    if (contentView())
        contentView()->setHeight(contentHeight());
}

void PLVMonthlyBatchSelectViewController::configDisplayMode(bool night) {
    PLVSlidePanelBaseViewController::configDisplayMode(night);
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
    return static_cast<int>(m_dataArray.size());
}

std::optional<double> PLVMonthlyBatchSelectViewController::rowHeight(TableView&, IndexPath) {
    return kRowHeight;
}

TableViewCell* PLVMonthlyBatchSelectViewController::cellForRow(TableView& table, IndexPath path) {
    auto* cell = table.dequeueAs<PLVBatchSelectCell>("batchSelectCellItem", m_displayMode);
    cell->setWidth(screenWidth());
    cell->itemMonthly = m_dataArray.value(path.row);
    cell->isChosen = cell->itemMonthly && cell->itemMonthly->index == m_dataSelectedIndex;
    cell->isTop = path.row == 0;
    cell->isBottom = path.row + 1 == m_dataArray.size();
    cell->setName(QString("monthly.package%1").arg(path.row));
    cell->updateMonthlyViewWithConfig();
    cell->adaptDisplayMode(m_displayMode);
    return cell;
}

void PLVMonthlyBatchSelectViewController::didSelectRow(int row) {
    const MonthlyItemPtr item = m_dataArray.value(row);
    if (!item)
        return;
    reportClick(kFirstPackageEvent + std::min(row, 4), clickName(row), "ios_pv_monthly");
    m_dataSelectedIndex = item->index;
    m_tableView->reloadData();
    batchSelectResult(kChose);
}

void PLVMonthlyBatchSelectViewController::batchSelectResult(int result) {
    if (!m_dataInfoModel)
        m_dataSelectedIndex = -1;
    else if (m_dataSelectedIndex < 0 || !m_dataInfoModel->getItemByIndex(m_dataSelectedIndex))
        m_dataSelectedIndex = result == kChose ? 0 : -1;
    if (delegate)
        delegate(result, m_dataSelectedIndex);
}

} // namespace pelio
