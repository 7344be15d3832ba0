#pragma once

#include "CommonLibs/Network/RequestTypes.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/UserWallet.h"
#include "Handlers/OperationManager/PLVNoticeView.h"
#include "Modules/Purchase/PurchasePanels.h"
#include "Modules/Purchase/View/Cells/PLVBatchBuyBalanceInfoCell.h"
#include "Modules/Purchase/View/Cells/PLVBatchBuyBeanCouponInfoCell.h"
#include "Modules/Purchase/View/Cells/PLVBatchBuyChapterInfoCell.h"
#include "Modules/Purchase/View/Cells/PLVBuyBottomView.h"
#include "Platform/Ui/TableView.h"

#include <QJsonObject>
#include <QPointer>

#include <optional>

namespace pelio {

enum class LoginGateOutcome;

// The panel's purchase kind. Anything but Chapter is laid out and titled as the whole book.
enum class PurchaseType { WholeBook = 1, Chapter = 3 };

// The slide-up panel in which a chapter, a batch from it on, the recommended batch or a whole book is bought with
// beans: the title, the rows (fast-buy tip, what is bought, coupon, balance, auto-buy) and the bottom bar with the
// total and the confirm button. What the reader asks for beyond buying (another batch, another coupon, a recharge,
// closing) goes to the delegate as a PLVBuyResult.
//
// A purchase runs from the tap to its last reply with `isBuying` set. Meanwhile the button stays in Wait, and no tap,
// refresh or automatic purchase starts another, closes the panel or reports anything.
class PLVBuyViewController : public PLVBuyPanel, public TableSource {
public:
    // Completions of a purchase: the result and the reply's data (empty when none came).
    using BuyCompletion = std::function<void(PLVBuyResult, const QJsonObject&)>;

    static constexpr double kChapterHeight = 336;
    static constexpr double kFastBuyTipHeight = 32;
    static constexpr double kWholeBookHeight = 288;
    static constexpr double kBottomBarHeight = 48;
    static constexpr double kTableHeight = 350;

    PLVBuyViewController();
    ~PLVBuyViewController() override;

    // --- What the coordinator calls ---

    void configBookPageCover(ImageView* cover) override { m_bookPageCover = cover; }
    void configWithModel(const BatchBuyPtr& model, qint64 batchIndex, qint64 couponId, qint64 buyType) override;
    // The coupon row follows at once: the coordinator says this after it has configured the panel.
    void setIsRequestCoupon(bool loading) override;
    void setDelegate(WeakDelegate<PLVBuyViewControllerDelegate> delegate) override { m_delegate = delegate; }
    void configDisplayMode(bool night) override;
    void autoShowRefreshBalanceNotice(bool show) override;
    void tryAutoPurchaseForModel(const BatchBuyPtr& model,
                                 std::function<void(PLVBuyResult, const QStringList&)> completion) override;

    // --- Configuration ---

    virtual void configModelWithAssign(const BatchBuyPtr& model, qint64 batchIndex, qint64 couponId, qint64 buyType);
    BeanCouponPtr constructNoUseBeanModel() const;
    virtual void updateViewWithBuyType(std::optional<PurchaseType> type);
    virtual void adaptDisplayModeForSubViews();
    bool userHasMonthlyDis() const;
    // Coupons are priced by the coupon row, never by their id.
    double getBeanValueById(qint64 /*couponId*/) const { return 0; }

    // --- Price, balance and the button ---

    void minusBeanCouponPrice();
    virtual void updatePriceAndBalanceAndBuyState(double balance, bool animated);
    virtual void updateButtonState(double balance, bool animated);
    virtual bool isShowRecommondTip() const;
    virtual void refreshIconStateStart();
    virtual void refreshBalanceAnimationEnd();
    virtual void updateUserBalance(std::function<void(BalanceResult)> completion);
    virtual void isAutoBuyButtonOpen(bool open) { purChapterAutoRenewSwitch = open; }

    // --- Buying ---

    virtual void buyButtonClickWithType(ButtonState state);
    virtual void recommendBuy();
    virtual void buyRequestWithBlockWithCompletion(BuyCompletion completion);
    virtual void recommentBuyParamStuff();
    virtual void batchBuyParamStuff(bool fromChapterRow);
    virtual QString requestBuyTypeParamValue() const;
    virtual void updateAutoBuyAfterBuy();
    void refreshChapterCellPrice();

    // --- Replies ---

    PLVBuyResult retHandle(int code, const QJsonObject& data);
    // Nothing for a batch whose reply lists no chapters.
    std::optional<QStringList> getChapterIdsFromRet(const QJsonObject& data) const;
    StatExtras getExtInfoDic() const;
    QString buyDescription() const;

    // The delegate, or nothing while a purchase runs.
    PLVBuyViewControllerDelegate* autoGetDelegate() const;

    // --- State, public for the screens and tests that look at it ---

    BatchBuyPtr buyModel;
    BatchItemPtr chapterInfoModel;
    BeanCouponPtr beanModel;
    qint64 recommendMatchChapterCount = -1;
    double sumPriceValue = 0;
    bool isRequestCoupon = false;
    qint64 chapterId = 0;
    QString bookId;
    bool purChapterAutoRenewSwitch = true;
    bool isBatchBuy = false;
    bool isRecommendBuy = false;
    qint64 batchChapterCount = -1;
    qint64 batchBeanId = -1;

    bool isBuying() const { return m_isBuying; }
    std::optional<double> purPrice() const { return m_purPrice; }
    std::optional<PurchaseType> purType() const { return m_purType; }
    PLVBuyBottomView* bottomView() const { return m_bottomView; }
    TableView* tableView() const { return m_tableView; }
    PLVNoticeView* noticeView() const { return m_noticeView; }
    PLVRecommentBuyTipCell* fastBuyCell() const { return m_fastBuyCell; }
    PLVBatchBuyChapterInfoCell* chapterCell() const { return m_chapterCell; }
    PLVBatchBuyBeanCouponInfoCell* beanCell() const { return m_beanCell; }
    PLVBatchBuyBalanceInfoCell* balanceCell() const { return m_balanceCell; }
    PLVBatchBuyAutoBuyInfoCell* autoBuyCell() const { return m_autoBuyCell; }
    const DisplayModePtr& displayMode() const { return m_displayMode; }

protected:
    enum class Row { FastBuyTip, Chapter, Coupon, Balance, AutoBuy };

    void initBaseVars() override;
    void initContentView() override;
    void spaceSingleTouchAction() override;
    virtual void initTableView();

    // TableSource
    int rowCount(TableView& table, int section) override;
    TableViewCell* cellForRow(TableView& table, IndexPath path) override;
    std::optional<double> rowHeight(TableView& table, IndexPath path) override;
    virtual void didSelectRow(int row);

    virtual void configChapterCell(PLVBatchBuyChapterInfoCell& cell);
    virtual void configFastBuyCell(PLVRecommentBuyTipCell& cell);
    virtual void configBeanCell(PLVBatchBuyBeanCouponInfoCell& cell);
    virtual void configBalanceCell(PLVBatchBuyBalanceInfoCell& cell);
    virtual void configAutoBuyCell(PLVBatchBuyAutoBuyInfoCell& cell);

    // A purchase has been sent and its last reply is not handled yet; also while the login gate of a tap is open.
    bool isBusy() const { return m_isBuying || m_awaitingLogin; }
    void report(PLVBuyResult result, const QStringList& chapterIds = {});

    // The rows for the purchase in hand.
    virtual QList<Row> layoutRows() const;
    // The balance that pays.
    virtual double currentBalance() const;
    // Whether that balance has been read at all; one that has not is shown as not loaded.
    virtual bool isBalanceKnown() const;
    // The bar at the foot of the table.
    virtual PLVBuyBottomView* makeBottomView(const QRectF& frame);
    void reloadRows();
    void layOutPanel();

    bool m_isBuying = false;
    std::optional<double> m_purPrice;
    std::optional<PurchaseType> m_purType;
    std::optional<qint64> m_batchDiscount;
    TableView* m_tableView = nullptr;
    PLVBuyBottomView* m_bottomView = nullptr;
    QPointer<ImageView> m_bookPageCover;
    QPointer<PLVBatchBuyChapterInfoCell> m_chapterCell;
    QPointer<PLVBatchBuyBalanceInfoCell> m_balanceCell;
    QPointer<PLVBatchBuyAutoBuyInfoCell> m_autoBuyCell;
    // The rows as last loaded by a configuration; heights, cells and taps follow them until the next one, even when a
    // balance refresh has changed the rule meanwhile.
    QList<Row> m_rows;
    // The login gate of a tap is open.
    bool m_awaitingLogin = false;

private:
    double noticeHeight() const;
    void showDisplay(double balance, bool animated);
    void sendBuy(const RequestParams& params, BuyCompletion completion, bool resent);
    void handleBuyReply(int code, const QJsonObject& data, const BuyCompletion& completion,
                        const RequestParams& params);
    void handleResentBuyReply(int code, const QJsonObject& data, const BuyCompletion& completion,
                              const RequestParams& params);
    // The success toast of a purchase, with the saving when the server charged less than the price sent.
    void boughtToast(const QJsonObject& data, const RequestParams& params);
    void buyReloginOutcome(LoginGateOutcome outcome, const BuyCompletion& completion, const RequestParams& params,
                           const QJsonObject& firstData);
    void finishPurchase(PLVBuyResult result, const QJsonObject& data, const BuyCompletion& completion);
    void refreshCompletion(BalanceResult result);
    void checkLoginAfterIdentityFailure(bool refreshAgain);
    void priceRose(const QJsonObject& data);

    DisplayModePtr m_displayMode;
    QPointer<PLVNoticeView> m_noticeView;
    QPointer<PLVRecommentBuyTipCell> m_fastBuyCell;
    QPointer<PLVBatchBuyBeanCouponInfoCell> m_beanCell;
    WeakDelegate<PLVBuyViewControllerDelegate> m_delegate;
    Timer m_refreshEnd;
};

} // namespace pelio
