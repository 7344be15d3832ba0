/*
 * Builds and refreshes the slide-up purchase panel: it turns a batch model, a batch index, a
 * coupon id and a buy type into state, then into a height, a title and table rows. configWithModel
 * drives this in a fixed order, because the height and the rows are worked out from the state
 * assigned before them. It may run before the view exists; the state is then kept, and
 * initContentView lays it out later. Taps come back through didSelectRow and leave through report,
 * which stays silent while a purchase or its login gate is open.
 */
#include "Modules/Purchase/View/PLVBuyViewController.h"

#include "CommonLibs/Settings/PLVReaderSetManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Handlers/OperationManager/PLVNoticeView.h"
#include "Modules/Purchase/View/Cells/PLVBatchBuyBalanceInfoCell.h"
#include "Modules/Purchase/View/Cells/PLVBatchBuyBeanCouponInfoCell.h"
#include "Modules/Purchase/View/Cells/PLVBatchBuyChapterInfoCell.h"
#include "Platform/System/Log.h"
#include "Platform/System/Queues.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Screen.h"

namespace pelio {
namespace {

constexpr char kLogTag[] = "purchase";

} // namespace

// The display mode exists before any view, because the bottom bar and the cells are handed it when
// they are created.
PLVBuyViewController::PLVBuyViewController() : m_displayMode(std::make_shared<PLVBuyDisplayMode>()) {}

PLVBuyViewController::~PLVBuyViewController() {
    // The table holds this controller as its source, so the link is cut before the controller
    // goes. It is null if the view was never built.
    if (m_tableView)
        m_tableView->setSource(nullptr);
}

void PLVBuyViewController::initBaseVars() {
    setContentHeight(kChapterHeight);
    m_displayMode->mode = baseDisplayMode().mode;
}

void PLVBuyViewController::initContentView() {
    PLVSlidePanelBaseViewController::initContentView();
    contentView()->setName("purchase.panel");
    contentView()->setBackgroundColor(baseDisplayMode().getColor("backgroundColor", 1));
    initTableView();
    contentView()->addSubview(m_tableView);
    backButton()->setHidden(true);
    bottomSeperatorLine()->setHidden(false);
    // Applies the stored title again, since a configuration may have set one before the view was
    // there.
    configCurTitle(curTitle());
    // Has to follow initTableView: without a table this call returns at once.
    adaptDisplayModeForSubViews();
    // A configuration that came before the view shows now.
    layOutPanel();
    showDisplay(currentBalance(), false);
}

void PLVBuyViewController::initTableView() {
    const double width = screenWidth();
    // The table starts below the title bar and the notice, if there is one at this moment; with no
    // notice its top is the title bar height.
    m_tableView = new TableView(QRectF(0, titleBarHeight() + noticeHeight(), width, kTableHeight));
    m_tableView->setContentInset(QMarginsF(0, 0, 0, 15));
    m_tableView->setScrollEnabled(false);
    m_tableView->setAllowsMultipleSelection(false);
    m_tableView->setSeparatorColor(Qt::transparent);
    m_tableView->setName("purchase.table");
    m_tableView->setSource(this);
    // Passing this as the context ends the connection together with the controller, so the lambda
    // cannot run on a destroyed one.
    QObject::connect(m_tableView, &ListView::didSelect, this, [this](IndexPath path) {
        m_tableView->deselect(path);
        didSelectRow(path.row);
    });

    m_bottomView = makeBottomView(QRectF(0, 0, width, kBottomBarHeight));
    m_bottomView->setDelegate([this](ButtonState state) { buyButtonClickWithType(state); });
    m_bottomView->adaptDisplayMode();
    // As the table footer, the bar comes after the last row and moves when the fast-buy tip or the
    // auto-buy row comes or goes.
    m_tableView->setTableFooterView(m_bottomView);
}

PLVBuyBottomView* PLVBuyViewController::makeBottomView(const QRectF& frame) {
    return new PLVBuyBottomView(frame, m_displayMode);
}

// --- Day and night ---

void PLVBuyViewController::configDisplayMode(bool night) {
    PLVSlidePanelBaseViewController::configDisplayMode(night);
    if (initRet() && contentView())
        contentView()->setBackgroundColor(baseDisplayMode().getColor("backgroundColor", 1));
    // The one shared mode object is changed in place, not replaced, and before the subviews adapt,
    // because they take their colours from it.
    m_displayMode->setNight(night);
    if (m_tableView)
        adaptDisplayModeForSubViews();
}

void PLVBuyViewController::adaptDisplayModeForSubViews() {
    // configWithModel gets here before the view is built too. The check also covers m_bottomView,
    // which initTableView creates along with the table and which is used below without a check of
    // its own. The cells need their own checks, since a row may not have been shown yet.
    if (!m_tableView)
        return;
    bottomSeperatorLine()->setHidden(false);
    m_tableView->setBackgroundColor(m_displayMode->getColor("backgroundColor", 1));
    if (m_chapterCell)
        m_chapterCell->adaptDisplayMode();
    if (m_balanceCell)
        m_balanceCell->adaptDisplayMode();
    if (m_autoBuyCell)
        m_autoBuyCell->adaptDisplayMode();
    if (m_beanCell)
        m_beanCell->adaptDisplayMode();
    if (m_fastBuyCell)
        m_fastBuyCell->adaptDisplayMode();
    m_bottomView->adaptDisplayMode();
}

// --- Configuration ---

void PLVBuyViewController::configWithModel(const BatchBuyPtr& model, qint64 batchIndex, qint64 couponId,
                                           qint64 buyType) {
    adaptDisplayModeForSubViews();
    configModelWithAssign(model, batchIndex, couponId, buyType);
    // Read once and captured by value, so the posted update works with the balance as it was at
    // configuration.
    const double balance = currentBalance();
    minusBeanCouponPrice();
    onMain(this, [this, balance] { updatePriceAndBalanceAndBuyState(balance, false); });
    updateViewWithBuyType(m_purType);
    reloadRows();
    updateUserBalance([this](BalanceResult result) {
        // The reply can arrive after the reader has tapped buy, so a refused identity is ignored
        // while a purchase or its login gate is open. Other results need nothing here.
        if (result != BalanceResult::IdentityRefused || isBusy())
            return;
        Log::info(kLogTag, "[书籍购买]-自动刷新余额，用户身份失败");
        checkLoginAfterIdentityFailure(false);
    });
}

void PLVBuyViewController::setIsRequestCoupon(bool loading) {
    // The new flag is stored even when there is no coupon cell; configBeanCell reads it once the
    // row is created. An unchanged flag redraws nothing.
    if (std::exchange(isRequestCoupon, loading) == loading || !m_beanCell)
        return;
    configBeanCell(*m_beanCell);
    m_beanCell->adaptDisplayMode();
}

BeanCouponPtr PLVBuyViewController::constructNoUseBeanModel() const {
    auto none = std::make_shared<PLVBeanCouponModel>();
    none->beanId = CouponId::kNone;
    none->index = -1;
    // Takes the current buyModel, so buyModel has to be assigned before this is called.
    none->batchModel = buyModel;
    return none;
}

void PLVBuyViewController::configModelWithAssign(const BatchBuyPtr& model, qint64 batchIndex, qint64 couponId,
                                                 qint64 buyType) {
    // A null model clears buyModel only; the chapter, coupon, price and book id of the previous
    // configuration stay as they were.
    buyModel = model;
    if (!model)
        return;
    chapterInfoModel = model->getItemByIndex(batchIndex);
    // An index the model does not have falls back to the single chapter. That may be missing as
    // well, so later code checks chapterInfoModel for null.
    if (!chapterInfoModel)
        chapterInfoModel = model->getItemByIndex(BatchIndex::kSingleChapter);
    beanModel = model->getBeanCouponById(couponId);
    // With a non-null model, beanModel is therefore never null after this step; an unknown coupon
    // id becomes the "no coupon" entry.
    if (!beanModel)
        beanModel = constructNoUseBeanModel();

    // The stored auto-buy setting is read only when the book changes. Configuring the same book
    // again, for example after another batch was chosen, keeps the switch as the reader left it.
    if (!model->bookId.isEmpty() && model->bookId != bookId) {
        purChapterAutoRenewSwitch =
            PLVReaderSetManager::sharedInstance().getAutoBuyStatusByBookid(model->bookId) != BookAutoBuyStatus::Off;
        bookId = model->bookId;
    }
    if (model->batchInfo)
        chapterId = model->batchInfo->chapterId.toLongLong();

    // Only 3 selects Chapter; 1, 0 or an unknown value such as 7 all become WholeBook.
    m_purType = buyType == static_cast<qint64>(PurchaseType::Chapter) ? PurchaseType::Chapter : PurchaseType::WholeBook;
    m_purPrice = chapterInfoModel ? std::optional(chapterInfoModel->curPrice) : std::nullopt;
    const qint64 count = chapterInfoModel ? chapterInfoModel->chapterCount : 0;
    // For a chapter purchase, a count of 5 is a batch, and a count of 1 is one only if the index
    // asked for was not kSingleChapter. A count of 0, or a whole book, is not.
    isBatchBuy =
        m_purType == PurchaseType::Chapter && (count >= 2 || (count == 1 && batchIndex != BatchIndex::kSingleChapter));
}

double PLVBuyViewController::noticeHeight() const {
    return m_noticeView ? PLVNoticeView::kHeight : 0;
}

void PLVBuyViewController::updateViewWithBuyType(std::optional<PurchaseType> type) {
    // An empty type compares unequal to Chapter, so a panel without a type yet is also treated as
    // the whole book.
    if (type != PurchaseType::Chapter) {
        setContentHeight(noticeHeight() + kWholeBookHeight);
        recommendMatchChapterCount = -1;
        // The new height is taken when the panel next slides in.
        configCurTitle(localized("StringPurchaseTheWholeBookToBuy"));
        return;
    }
    recommendMatchChapterCount = buyModel ? buyModel->hasRecommondCount() : -1;
    // Adds the tip height under the same condition by which layoutRows adds the tip row, so the
    // two must change together. Without a notice the height is 336, or 336 + 32 = 368 with the
    // tip.
    setContentHeight(noticeHeight() + kChapterHeight + (isShowRecommondTip() ? kFastBuyTipHeight : 0));
    if (initRet() && contentView())
        layOutPanel();
    // Asks the item found, not the index requested, so a fallback to the single chapter also gets
    // the single-chapter title.
    const bool single = chapterInfoModel && chapterInfoModel->index == BatchIndex::kSingleChapter;
    configCurTitle(localized(single ? "StringPurchaseBuyCurrentChapter" : "StringPurchaseBuyFromCurrentChapter"));
}

void PLVBuyViewController::layOutPanel() {
    view()->setFrame(screenBounds());
    // Only a panel on screen is moved; one that is about to slide in takes its place then.
    if (isShown())
        contentView()->setFrame(0, screenHeight() - contentHeight(), screenWidth(), contentHeight());
    else
        contentView()->setHeight(contentHeight());
}

bool PLVBuyViewController::userHasMonthlyDis() const {
    return buyModel && buyModel->hasMonthlyDis() && PLVUserManager::sharedInstance().isMonthlyUser();
}

// --- Rows ---

QList<PLVBuyViewController::Row> PLVBuyViewController::layoutRows() const {
    if (m_purType != PurchaseType::Chapter)
        return {Row::Chapter, Row::Coupon, Row::Balance};
    if (isShowRecommondTip())
        return {Row::FastBuyTip, Row::Chapter, Row::Coupon, Row::Balance, Row::AutoBuy};
    return {Row::Chapter, Row::Coupon, Row::Balance, Row::AutoBuy};
}

void PLVBuyViewController::reloadRows() {
    // Set before reloadData, because the table's questions about count, heights and cells are
    // answered from m_rows.
    m_rows = layoutRows();
    if (m_tableView) {
        m_tableView->reloadData();
        // The footer follows the rows at once, so that the bar is where the height says.
        m_tableView->layoutIfNeeded();
    }
}

int PLVBuyViewController::rowCount(TableView&, int) {
    return static_cast<int>(m_rows.size());
}

std::optional<double> PLVBuyViewController::rowHeight(TableView&, IndexPath path) {
    // A row outside the list counts as Balance and gets the ordinary cell height.
    switch (m_rows.value(path.row, Row::Balance)) {
    case Row::FastBuyTip:
        return kFastBuyTipHeight;
    case Row::Chapter:
        return PLVBatchBuyChapterInfoCell::kCellHeight;
    case Row::Coupon:
    case Row::Balance:
    case Row::AutoBuy:
        break;
    }
    return PLVBatchBuyBalanceInfoCell::kCellHeight;
}

TableViewCell* PLVBuyViewController::cellForRow(TableView& table, IndexPath path) {
    if (path.row < 0 || path.row >= m_rows.size()) {
        Log::debug(kLogTag, "nil");
        return table.dequeueAs<TableViewCell>("default");
    }
    switch (m_rows[path.row]) {
    case Row::FastBuyTip: {
        auto* cell = table.dequeueAs<PLVRecommentBuyTipCell>("chapterCellIdentifier", m_displayMode);
        // Here and in the cases below, the cell is remembered so that later mode and state changes
        // can reach it without a reload. These are QPointers and turn null when the cell is
        // deleted.
        m_fastBuyCell = cell;
        configFastBuyCell(*cell);
        cell->adaptDisplayMode();
        return cell;
    }
    case Row::Chapter: {
        auto* cell = table.dequeueAs<PLVBatchBuyChapterInfoCell>("chapterCellIdentifier", m_displayMode);
        m_chapterCell = cell;
        configChapterCell(*cell);
        cell->adaptDisplayMode();
        return cell;
    }
    case Row::Coupon: {
        auto* cell = table.dequeueAs<PLVBatchBuyBeanCouponInfoCell>("beanCouponCellIdentifier", m_displayMode);
        m_beanCell = cell;
        configBeanCell(*cell);
        cell->adaptDisplayMode();
        return cell;
    }
    case Row::Balance: {
        auto* cell = table.dequeueAs<PLVBatchBuyBalanceInfoCell>("balanceCellIdentifier", m_displayMode);
        m_balanceCell = cell;
        configBalanceCell(*cell);
        cell->adaptDisplayMode();
        return cell;
    }
    case Row::AutoBuy: {
        auto* cell = table.dequeueAs<PLVBatchBuyAutoBuyInfoCell>("autoBuyCellIdentifier", m_displayMode);
        m_autoBuyCell = cell;
        configAutoBuyCell(*cell);
        cell->adaptDisplayMode();
        return cell;
    }
    }
    return table.dequeueAs<TableViewCell>("default");
}

void PLVBuyViewController::configFastBuyCell(PLVRecommentBuyTipCell& cell) {
    cell.configCellChapters(recommendMatchChapterCount);
    // The tip shows itself as busy only for a purchase of the recommended batch, not for one
    // started with the bottom button.
    cell.updateTipState(isRecommendBuy && isBusy());
}

void PLVBuyViewController::configChapterCell(PLVBatchBuyChapterInfoCell& cell) {
    std::optional<qint64> type;
    if (m_purType)
        type = static_cast<qint64>(*m_purType);
    cell.setupBookPageCover(chapterInfoModel, m_bookPageCover, type, recommendMatchChapterCount, userHasMonthlyDis());
    cell.chaptersArrow()->setHidden(!buyModel || !buyModel->hasBatchItemExceptSingle());
}

void PLVBuyViewController::configBeanCell(PLVBatchBuyBeanCouponInfoCell& cell) {
    // While coupons are loading the row is configured as if there were some, but its arrow stays
    // hidden below until a list has arrived and is not empty.
    const bool hasCoupon = isRequestCoupon || (buyModel && buyModel->hasBeanCoupon());
    // The count held by the chapter cell wins; the model's count serves when there is no such cell
    // or it has none, and 0 when there is no model either.
    const qint64 count = m_chapterCell && m_chapterCell->chapterCount ? *m_chapterCell->chapterCount
                         : chapterInfoModel                           ? chapterInfoModel->chapterCount
                                                                      : 0;
    cell.configCellWithModel(beanModel, count, hasCoupon, isBatchBuy, m_purType ? static_cast<int>(*m_purType) : 0,
                             buyModel ? static_cast<int>(buyModel->beanInfo.size()) : 0,
                             chapterInfoModel ? chapterInfoModel->curPrice : 0);
    cell.beanSelectArrow()->setHidden(isRequestCoupon || !buyModel || !buyModel->hasBeanCoupon());
}

void PLVBuyViewController::configBalanceCell(PLVBatchBuyBalanceInfoCell& cell) {
    cell.setDelegate([this] { refreshIconStateStart(); });
    // Keeps a balance that was never read apart from a real balance of 0. A subclass that pays
    // from another balance has to override isBalanceKnown along with currentBalance.
    if (isBalanceKnown())
        cell.configCellWithBalance(currentBalance(), sumPriceValue);
    else
        cell.showBalanceNotLoaded();
}

void PLVBuyViewController::configAutoBuyCell(PLVBatchBuyAutoBuyInfoCell& cell) {
    cell.setDelegate([this](bool open) { isAutoBuyButtonOpen(open); });
    cell.configAutoBuyButtonState(purChapterAutoRenewSwitch);
}

void PLVBuyViewController::didSelectRow(int row) {
    // A row outside the list is taken as Balance, so tapping it does nothing.
    switch (m_rows.value(row, Row::Balance)) {
    case Row::FastBuyTip:
        // The busy check is made here because recommendBuy does not pass through report, which
        // guards the chapter and coupon taps.
        if (!isBusy())
            recommendBuy();
        return;
    case Row::Chapter:
        if (m_purType != PurchaseType::Chapter)
            return;
        Log::info(kLogTag, "[书籍购买]-选章节批次");
        return report(PLVBuyResult::ChooseBatch);
    case Row::Coupon:
        Log::info(kLogTag, "[书籍购买]-选代金券");
        return report(PLVBuyResult::ChooseCoupon);
    case Row::Balance:
    case Row::AutoBuy:
        return;
    }
}

// --- Reports ---

PLVBuyViewControllerDelegate* PLVBuyViewController::autoGetDelegate() const {
    // Returning null while busy is what mutes report; such a report is dropped, not kept for
    // later.
    return isBusy() ? nullptr : m_delegate.get();
}

void PLVBuyViewController::report(PLVBuyResult result, const QStringList& chapterIds) {
    if (auto* delegate = autoGetDelegate())
        delegate->buyChaptersWithResult(result, bookId, chapterIds);
}

void PLVBuyViewController::spaceSingleTouchAction() {
    Log::info(kLogTag, "[书籍购买]-隐藏购买页界面");
    // Nothing is closed here: the delegate is only told, so a tap beside the panel has no effect
    // during a purchase.
    report(PLVBuyResult::PanelClosed);
}

double PLVBuyViewController::currentBalance() const {
    return PLVUserManager::sharedInstance().wallet().balance();
}

bool PLVBuyViewController::isBalanceKnown() const {
    return PLVUserManager::sharedInstance().wallet().isBalanceKnown();
}

} // namespace pelio
