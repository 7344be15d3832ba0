#include "Modules/Partner/View/PLVMiguBuyViewController.h"

#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Settings/PLVReaderSetManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Modules/Partner/PLVMiguDataManager.h"
#include "Modules/Partner/View/PLVMiguPurchaseCells.h"
#include "Modules/Partner/View/PLVVerifyCodeView.h"
#include "Modules/Purchase/PurchaseMoney.h"
#include "Platform/System/Log.h"
#include "Platform/System/Queues.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Screen.h"
#include "Shared/Alerts/PLVAlertView.h"
#include "Shared/Toast/PLVToastManager.h"

namespace pelio {
namespace {

using namespace Qt::StringLiterals;

constexpr char kLogTag[] = "partner";
const QString kPage = u"ios_pv_mreader"_s;
constexpr double kQuestionMargin = 40;

// The panel's own height while it is being built, before a purchase sizes it.
constexpr double kBuildingHeight = 336;
constexpr double kBuiltHeight = 279;
// Three rows and the bar fit; the partner panel has no coupon or tip rows to make room for.
constexpr double kPartnerTableHeight = 262;

void logLine(const QString& text) {
    Log::info(kLogTag, u"[咪咕购买]-"_s + text);
}

} // namespace

PLVMiguBuyViewController::PLVMiguBuyViewController() = default;

void PLVMiguBuyViewController::initBaseVars() {
    PLVBuyViewController::initBaseVars();
    setContentHeight(kBuildingHeight);
}

void PLVMiguBuyViewController::initContentView() {
    PLVBuyViewController::initContentView();
    contentView()->setName("partner.panel");
    if (tableView())
        tableView()->setHeight(kPartnerTableHeight);
    if (contentHeight() == kBuildingHeight)
        setContentHeight(kBuiltHeight);
}

PLVBuyBottomView* PLVMiguBuyViewController::makeBottomView(const QRectF& frame) {
    return new PLVMiguBuyBottomView(frame, displayMode());
}

double PLVMiguBuyViewController::currentBalance() const {
    return PLVUserManager::sharedInstance().wallet().miGubalance();
}

bool PLVMiguBuyViewController::isBalanceKnown() const {
    return PLVUserManager::sharedInstance().wallet().isMiguBalanceKnown();
}

// --- Configuration ---

void PLVMiguBuyViewController::configWithModel(const BatchBuyPtr& model, qint64 batchIndex, qint64 couponId,
                                               qint64 buyType) {
    if (!model)
        return;
    m_batchBuyType = static_cast<quint64>(batchIndex == 0   ? BuyType::NextTen
                                          : batchIndex == 1 ? BuyType::NextTwenty
                                                            : BuyType::Chapter);
    PLVBuyViewController::configWithModel(model, batchIndex, couponId, buyType);
}

void PLVMiguBuyViewController::configModelWithAssign(const BatchBuyPtr& model, qint64 batchIndex, qint64 couponId,
                                                     qint64 buyType) {
    PLVBuyViewController::configModelWithAssign(model, batchIndex, couponId, buyType);
    if (!model)
        return;
    // The partner sells without coupons.
    beanModel = nullptr;
    // An offer that names no chapter, or not as a number, starts from none.
    if (!model->batchInfo)
        chapterId = 0;
    isBatchBuy = m_purType == PurchaseType::Chapter && chapterInfoModel && chapterInfoModel->chapterCount >= 2;
}

void PLVMiguBuyViewController::updateViewWithBuyType(std::optional<PurchaseType> type) {
    if (type == PurchaseType::Chapter) {
        recommendMatchChapterCount = buyModel ? buyModel->hasRecommondCount() : -1;
        setContentHeight(kChapterHeight);
        const bool single = !chapterInfoModel || chapterInfoModel->index == BatchIndex::kSingleChapter;
        configCurTitle(localized(single ? "StringPurchaseBuyCurrentChapter" : "StringPurchaseBuyFromCurrentChapter"));
    } else {
        recommendMatchChapterCount = -1;
        setContentHeight(kWholeBookHeight);
        configCurTitle(localized("StringPurchaseTheWholeBookToBuy"));
    }
    if (initRet() && contentView())
        layOutPanel();
}

QList<PLVBuyViewController::Row> PLVMiguBuyViewController::layoutRows() const {
    if (m_purType && m_purType != PurchaseType::Chapter)
        return {Row::Chapter, Row::Balance};
    return {Row::Chapter, Row::Balance, Row::AutoBuy};
}

// --- Rows ---

TableViewCell* PLVMiguBuyViewController::cellForRow(TableView& table, IndexPath path) {
    const Row row = m_rows.value(path.row, Row::FastBuyTip);
    if (path.row >= 0 && path.row < m_rows.size() && row == Row::Chapter) {
        auto* cell = table.dequeueAs<PLVMiguBatchBuyChapterInfoCell>("miguchapterCellIdentifier", displayMode());
        cell->setName("partner.chapterRow");
        m_chapterCell = cell;
        configChapterCell(*cell);
        cell->adaptDisplayMode();
        return cell;
    }
    if (path.row >= 0 && path.row < m_rows.size() && row == Row::Balance) {
        auto* cell = table.dequeueAs<PLVMiguBuyBalanceInfoCell>("migubalanceCellIdentifier", displayMode());
        m_balanceCell = cell;
        cell->adaptDisplayMode();
        configBalanceCell(*cell);
        return cell;
    }
    return PLVBuyViewController::cellForRow(table, path);
}

void PLVMiguBuyViewController::configChapterCell(PLVBatchBuyChapterInfoCell& cell) {
    if (!chapterInfoModel || !buyModel)
        return;
    std::optional<qint64> type;
    if (m_purType)
        type = static_cast<qint64>(*m_purType);
    cell.setupBookPageCover(chapterInfoModel, m_bookPageCover, type, 0, false);
    cell.chaptersArrow()->setHidden(!buyModel->hasBatchItemExceptSingle());
}

void PLVMiguBuyViewController::didSelectRow(int row) {
    if (m_purType != PurchaseType::Chapter || m_rows.value(row, Row::Balance) != Row::Chapter || !buyModel ||
        !buyModel->hasBatchItemExceptSingle())
        return;
    logLine(u"选择章节"_s);
    report(PLVBuyResult::ChooseBatch);
}

void PLVMiguBuyViewController::spaceSingleTouchAction() {
    logLine(u"退出购买界面"_s);
    report(PLVBuyResult::PanelClosed);
}

// --- Balance and button ---

void PLVMiguBuyViewController::refresh(bool animated) {
    updatePriceAndBalanceAndBuyState(currentBalance(), animated);
}

void PLVMiguBuyViewController::updateButtonState(double balance, bool animated) {
    if (!m_bottomView)
        return;
    PLVBuyButton* button = m_bottomView->buyButton();
    button->isMigu = true;
    m_bottomView->setDisabled(false);
    // A purchase, a login or a question under way keeps the button waiting, whatever a refresh finds meanwhile.
    if (isBusy() || m_alert) {
        if (button->btnState() != ButtonState::Wait)
            button->setButtonState(ButtonState::Wait, animated);
        return;
    }
    button->setButtonState(PurchaseMoney::mayBuy(isBalanceKnown(), balance, sumPriceValue) ? ButtonState::Buy
                                                                                           : ButtonState::Recharge,
                           animated);
}

void PLVMiguBuyViewController::updateUserBalance(std::function<void(BalanceResult)> completion) {
    if (!PLVNetWorkManager::isReachable())
        return completion(BalanceResult::Failed);
    PLVUserManager::sharedInstance().wallet().getMIGuBalance(this, [this, completion](bool fetched) {
        if (!fetched)
            return completion(BalanceResult::Failed);
        refresh(false);
        completion(BalanceResult::Updated);
    });
}

// --- Buying ---

QString PLVMiguBuyViewController::purchaseDescription() const {
    if (m_purType != PurchaseType::Chapter)
        return u"全本书籍"_s + bookId;
    if (isBatchBuy)
        return u"书籍"_s + bookId + u"从章节"_s + QString::number(chapterId) + u"起批量"_s;
    return u"书籍"_s + bookId + u"章节"_s + QString::number(chapterId);
}

void PLVMiguBuyViewController::buyButtonClickWithType(ButtonState state) {
    if (state != ButtonState::Buy && state != ButtonState::Recharge)
        return;
    if (!PLVNetWorkManager::isReachable()) {
        logLine(u"去充值无网络"_s);
        return PLVToastManager::showNotReachableErrorToastInView(view());
    }
    if (state == ButtonState::Recharge) {
        reportClick(u"ios_clk_mreader_recharge"_s, kPage);
        logLine(u"去充值"_s);
        return report(PLVBuyResult::NeedRecharge);
    }
    // One tap, one purchase: a tap that reaches here while one runs starts nothing.
    if (isBusy() || m_alert)
        return;
    logLine(u"确认购买"_s + purchaseDescription());
    m_bottomView->buyButton()->setButtonState(ButtonState::Wait, true);
    m_awaitingLogin = true;
    PLVUserManager::sharedInstance().autoCheckLoginOpt(
        LoginGateOption::ReportOtherUser | LoginGateOption::ReportCancel | LoginGateOption::VerifyOnline, this,
        [this](LoginGateOutcome outcome) {
            m_awaitingLogin = false;
            if (outcome == LoginGateOutcome::Cancelled) {
                logLine(u"确认购买校验失败"_s);
                return refresh(true);
            }
            if (outcome == LoginGateOutcome::OtherUser) {
                refresh(true);
                return report(PLVBuyResult::IdentityFailed, chapterIds());
            }
            buyBook();
        });
}

void PLVMiguBuyViewController::buyBook() {
    if (m_purType && m_purType != PurchaseType::Chapter) {
        const auto info =
            PLVMiguDataManager::sharedInstace().purchaseInfoWithBookID(bookId, QString::number(chapterId));
        const auto* question = info ? std::get_if<PLVMiguVerifyCodeModel>(&*info) : nullptr;
        if (question && !question->answerModelList.isEmpty() && !question->verifyCodePicUrl.isEmpty())
            return showBuyMiguBookAlert();
    }
    requestPurchase([this](int code) {
        if (code == PLVMiguDataManager::kBuyRequested)
            storeAutoBuyAfterBuy();
        report(static_cast<PLVBuyResult>(code), chapterIds());
    });
}

void PLVMiguBuyViewController::buyRequestWithBlockWithCompletion(BuyCompletion completion) {
    requestPurchase([completion](int code) {
        if (completion)
            completion(static_cast<PLVBuyResult>(code), {});
    });
}

void PLVMiguBuyViewController::requestPurchase(std::function<void(int code)> done) {
    m_isBuying = true;
    const auto type = static_cast<PLVMiguDataManager::BuyType>(m_batchBuyType);
    PLVMiguDataManager::sharedInstace().staticAutoPurchaseForMiguBook(
        bookId, chapterId, type, [self = QPointer(this), type, done](int code) {
            if (!self)
                return;
            static const QStringList kClicks{u"ios_clk_mreader_buych_s"_s, u"ios_clk_mreader_buy10_s"_s,
                                             u"ios_clk_mreader_buy20_s"_s};
            if (const auto index = static_cast<qsizetype>(type); index >= 0 && index < kClicks.size())
                reportClick(kClicks[index], kPage, {{u"bookID"_s, self->bookId}});
            self->m_isBuying = false;
            self->refresh(true);
            const int passed = code == PLVMiguDataManager::kMustRecharge ? code
                               : code == PLVMiguDataManager::kBuyFailed  ? code
                                                                         : PLVMiguDataManager::kBuyRequested;
            done(passed);
        });
}

void PLVMiguBuyViewController::storeAutoBuyAfterBuy() {
    PLVReaderSetManager& settings = PLVReaderSetManager::sharedInstance();
    const BookAutoBuyStatus wanted = purChapterAutoRenewSwitch ? BookAutoBuyStatus::On : BookAutoBuyStatus::Off;
    if (settings.getAutoBuyStatusByBookid(bookId) == wanted)
        return;
    settings.setAutoBuy(bookId, purChapterAutoRenewSwitch);
    logLine(u"成功购买后修改书籍"_s + bookId + u"自动购买状态为"_s +
            (purChapterAutoRenewSwitch ? u"true"_s : u"false"_s));
    reportClick(u"ios_clk_mreader_changeautobuy"_s, kPage,
                {{u"bookId"_s, bookId}, {u"status"_s, purChapterAutoRenewSwitch ? u"1"_s : u"0"_s}});
}

// --- The picture question ---

void PLVMiguBuyViewController::showBuyMiguBookAlert() {
    logLine(u"全本购买验证码"_s);
    const auto info = PLVMiguDataManager::sharedInstace().purchaseInfoWithBookID(bookId, QString::number(chapterId));
    const auto* question = info ? std::get_if<PLVMiguVerifyCodeModel>(&*info) : nullptr;
    if (!question) {
        PLVToastManager::showNoticeToastWithName("StringMiguBookInfoWrong", PLVToastMark::Error);
        return refresh(true);
    }
    const double width = view()->width() - kQuestionMargin;
    auto* verify = new PLVVerifyCodeView(QRectF(0, 0, width, kQuestionHeight));
    verify->setDataForModel(*question);
    m_verifyView = verify;

    auto* alert = new PLVAlertView(QRectF((view()->width() - width) / 2, (view()->height() - kQuestionAlertHeight) / 2,
                                          width, kQuestionAlertHeight));
    alert->setName("partner.question");
    m_alert = alert;
    alert->configAlertView(
        localized("StringMiguQuestionTitle"), verify, localized("StringMiguQuestionCancel"),
        localized("StringMiguBuyButtonBuy"),
        [self = QPointer(this)] {
            if (!self)
                return;
            logLine(u"全本购买验证码，不买了"_s);
            self->m_alert = nullptr;
            self->refresh(true);
            self->report(PLVBuyResult::PanelClosed, self->chapterIds());
        },
        [self = QPointer(this), verify = QPointer(verify)] {
            if (!self || !verify || self->m_isBuying)
                return;
            const std::optional<PLVMiguVerifyCodeAnswer> answer = verify->selectAnswer();
            if (!answer || answer->submitUrl.isEmpty())
                return PLVToastManager::showNoticeToastWithName("StringMiguQuestionChooseAnswer", PLVToastMark::Error);
            if (!PLVNetWorkManager::isReachable())
                return PLVToastManager::showNotReachableErrorToastInView();
            reportClick(u"ios_clk_mreader_buywhole"_s, kPage, {{u"bookID"_s, self->bookId}});
            // One answer is sent, whatever is tapped meanwhile.
            self->m_isBuying = true;
            PLVMiguDataManager::sharedInstace().submitVerifyCodeByUrl(answer->submitUrl, [self](int code) {
                if (!self)
                    return;
                self->m_isBuying = false;
                self->refresh(true);
                if (code != PLVMiguDataManager::kBuyRequested) {
                    logLine(u"全本购买验证码失败"_s);
                    return self->report(PLVBuyResult::ReloadChapter, self->chapterIds());
                }
                self->report(PLVBuyResult::Bought, self->chapterIds());
            });
            if (self->m_alert)
                self->m_alert->dismiss();
            self->m_alert = nullptr;
        });
    alert->show();
}

} // namespace pelio
