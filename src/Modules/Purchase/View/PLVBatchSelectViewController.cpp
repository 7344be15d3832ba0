/*
 * Turns a batch offer into a flat list of rows, sizes the slide-up panel to that list and hands
 * the picked index to the delegate. configureDataModel fills m_dataArray and m_dataSelectedIndex,
 * and the table pulls counts, heights and cells from them. The model may come before the table
 * exists: then only the data is stored, and initTableView sizes the list from it later. A tap runs
 * through didSelectRow into batchSelectResult, where the back button and the closing touch end as
 * well.
 */
#include "Modules/Purchase/View/PLVBatchSelectViewController.h"

#include "CommonLibs/Statistics/Statistics.h"
#include "Modules/Purchase/View/Cells/PLVBatchSelectCell.h"
#include "Platform/System/Queues.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Screen.h"

namespace pelio {
namespace {

constexpr double kRowHeight = 48;
// What the matched row needs beyond a plain one: 123 - 48 = 75.
constexpr double kMatchedExtra = PLVBatchSelectViewController::kMatchedRowHeight - kRowHeight;

} // namespace

PLVBatchSelectViewController::PLVBatchSelectViewController()
    : m_displayMode(std::make_shared<PLVBatchSelectDisplayMode>()) {}

PLVBatchSelectViewController::~PLVBatchSelectViewController() {
    // The table may still be alive here and was given this object as its source, so it has to stop
    // asking it for rows. It is null if the content was never built.
    if (m_tableView)
        m_tableView->setSource(nullptr);
}

void PLVBatchSelectViewController::configureDataModel(const BatchBuyPtr& model, qint64 selectedIndex) {
    m_dataInfoModel = model;
    // kFreeOffer is not looked up as an index: it is resolved to the item whose chapter count
    // equals the free one, and that item's own index is stored. An index the model does not know,
    // or a null model, ends as kNoneChosen.
    BatchItemPtr chosen;
    if (model)
        chosen = selectedIndex == BatchIndex::kFreeOffer ? model->getItemWithChapterCountEqualToFree()
                                                         : model->getItemByIndex(selectedIndex);
    m_dataSelectedIndex = chosen ? chosen->index : BatchIndex::kNoneChosen;

    m_dataArray.clear();
    m_hasMatchedList = false;
    if (model && model->batchInfo) {
        const PLVBatchInfoModel& info = *model->batchInfo;
        // The matched item has to go in first, because rowHeight and cellForRow take row 0 for the
        // tall row whenever m_hasMatchedList is set. Null items are left out, so no row stands for
        // a missing batch.
        if (info.matchInfo) {
            m_dataArray.append(info.matchInfo);
            m_hasMatchedList = true;
        }
        if (info.singleInfo)
            m_dataArray.append(info.singleInfo);
        for (const BatchItemPtr& item : info.info)
            if (item)
                m_dataArray.append(item);
    }
    // Before initContentView there is nothing to refresh, and setTableContentHeight uses the table
    // without a check.
    if (!m_tableView)
        return;
    m_tableView->reloadData();
    if (!m_dataArray.isEmpty())
        m_tableView->scrollToEntry({0, 0}, ListView::ScrollPosition::Middle);
    setTableContentHeight();
}

void PLVBatchSelectViewController::initBaseVars() {
    setContentHeight(maxContentViewHeight);
    m_displayMode->mode = baseDisplayMode().mode;
}

void PLVBatchSelectViewController::initContentView() {
    PLVSlidePanelBaseViewController::initContentView();
    contentView()->setName("batch.panel");
    configCurTitle(localized("StringPurchaseSelectBatchBuyTitle"));
    // The table must exist before it is added and before the colours are applied, since
    // adaptDisplayModeForContent uses it unchecked.
    initTableView();
    contentView()->addSubview(m_tableView);
    adaptDisplayModeForContent();
}

void PLVBatchSelectViewController::initTableView() {
    // kListHeight is only a starting height; setTableContentHeight replaces it at the end of this
    // method.
    m_tableView = new TableView(QRectF(0, titleBarHeight(), screenWidth(), kListHeight));
    m_tableView->setName("batch.list");
    m_tableView->setSource(this);
    m_tableView->setAllowsMultipleSelection(false);
    m_tableView->setSeparatorColor(Qt::transparent);
    m_tableView->setContentInset(QMarginsF(0, kListInset, 0, kListInset));
    QObject::connect(m_tableView, &ListView::didSelect, this, [this](IndexPath path) {
        // The table's own selection is dropped at once, as the lasting mark is drawn by the cells
        // from m_dataSelectedIndex.
        m_tableView->deselect(path);
        didSelectRow(path.row);
    });
    QObject::connect(m_tableView, &ScrollView::scrolled, this,
                     [this] { updateContentScollShadow(m_tableView->contentOffset().y()); });
    setTableContentHeight();
}

// Sizes the list by its rows and the panel by the list. Five rows with a matched one want 48 * 5 +
// 2 * 35 + 75 = 385. The limits are meant for the whole panel, so the title bar is subtracted
// before clamping and added back afterwards, which keeps the panel between 336 and 392. Rows that
// do not fit are reached by scrolling.
void PLVBatchSelectViewController::setTableContentHeight() {
    const auto rows = static_cast<double>(m_dataArray.size());
    double wanted = kRowHeight * rows + 2 * kListInset + (m_hasMatchedList ? kMatchedExtra : 0);
    wanted = std::clamp(wanted, minContentViewHeight - titleBarHeight(), maxContentViewHeight - titleBarHeight());
    m_tableView->setHeight(wanted);
    setContentHeight(wanted + titleBarHeight());
    if (contentView())
        contentView()->setHeight(contentHeight());
}

int PLVBatchSelectViewController::rowCount(TableView&, int) {
    return static_cast<int>(m_dataArray.size());
}

std::optional<double> PLVBatchSelectViewController::rowHeight(TableView&, IndexPath path) {
    return path.row == 0 && m_hasMatchedList ? kMatchedRowHeight : kRowHeight;
}

TableViewCell* PLVBatchSelectViewController::cellForRow(TableView& table, IndexPath path) {
    // The two kinds of cell have separate reuse names, so a tall matched cell is not handed out
    // for a plain row. A reused cell may carry another row's state, hence the full configuration
    // on each call, before the view is updated.
    PLVBatchSelectCell* cell =
        path.row == 0 && m_hasMatchedList
            ? table.dequeueAs<PLVMatchedBatchSelectCell>("batchSelectMatchedCellItem", m_displayMode)
            : table.dequeueAs<PLVBatchSelectCell>("batchSelectCellItem", m_displayMode);
    cell->miguMode = m_miguMode;
    cell->configureWithIndex(path.row, m_dataArray, m_dataSelectedIndex, m_hasMatchedList);
    cell->setName(QString("batch.row%1").arg(path.row));
    cell->updateViewWithConfig();
    cell->adaptDisplayMode(m_displayMode);
    return cell;
}

void PLVBatchSelectViewController::didSelectRow(int row) {
    // value() gives a null pointer for a row outside the list, so such a tap changes and reports
    // nothing.
    const BatchItemPtr item = m_dataArray.value(row);
    if (!item)
        return;
    m_dataSelectedIndex = item->index;
    m_dataSelectedBeanId = item->beanId;
    StatExtras extras{{"count", QString::number(item->chapterCount)}};
    // Only an index of 0 or more is sent along. Below zero, kRecommended has a click name of its
    // own and the remaining values share the last one.
    if (item->index >= 0)
        extras.insert("index", QString::number(item->index));
    const QString click = item->index >= 0                          ? "ios_click_buy_selectbatch"
                          : item->index == BatchIndex::kRecommended ? "ios_click_buy_selectbatch_recommend"
                                                                    : "ios_click_buy_selectbatch_none";
    reportClick(click, "ios_pv_buy", extras);
    m_tableView->reloadData();
    batchSelectResult(kChooserChose);
}

void PLVBatchSelectViewController::batchSelectResult(int result) {
    // The fallback is stored, not just sent, so dataSelectedIndex() gives kSingleChapter from here
    // on, even if the chooser was only closed. Without a model it replaces any index.
    if (!m_dataInfoModel || m_dataSelectedIndex == BatchIndex::kNoneChosen)
        m_dataSelectedIndex = BatchIndex::kSingleChapter;
    if (auto* delegate = m_delegate.get())
        delegate->batchSelectResult(result, m_dataSelectedIndex);
}

void PLVBatchSelectViewController::configDisplayMode(bool night) {
    PLVSlidePanelBaseViewController::configDisplayMode(night);
    // The base class has to switch first, as its mode is copied here. The mode object is changed
    // in place because the cells hold the same pointer.
    m_displayMode->mode = baseDisplayMode().mode;
    if (m_tableView)
        adaptDisplayModeForContent();
}

void PLVBatchSelectViewController::adaptDisplayModeForContent() {
    const QColor ground = m_displayMode->getColor("batchViewBackground", 1);
    contentView()->setBackgroundColor(ground);
    m_tableView->setBackgroundColor(ground);
    // The rows take the new colours as they are configured again.
    m_tableView->reloadData();
}

} // namespace pelio
