#pragma once

#include "Modules/Partner/View/PLVVerifyCodeView.h"
#include "Modules/Purchase/View/PLVBuyViewController.h"
#include "Shared/Alerts/PLVAlertView.h"

#include <QPointer>

namespace pelio {

// The slide-up panel in which a partner chapter, the next ten or twenty chapters, or a whole partner book is bought.
// It looks like the ordinary purchase panel without coupons, shows the partner balance in partner points, and buys by
// asking the partner's order link through the partner data manager. A whole book behind a picture question asks the
// question first and sends the chosen answer instead of an order.
//
// The panel never learns whether money moved: the partner's answer to the chapter, asked again by the screen below,
// tells. While a purchase or an answer is on its way the panel reports nothing and takes no second one.
class PLVMiguBuyViewController : public PLVBuyViewController {
public:
    // The partner link that a purchase asks.
    enum class BuyType : quint64 { Chapter = 0, NextTen = 1, NextTwenty = 2 };

    static constexpr double kChapterHeight = 288;
    static constexpr double kWholeBookHeight = 240;
    static constexpr double kQuestionHeight = 132;
    static constexpr double kQuestionAlertHeight = 236;

    PLVMiguBuyViewController();

    // Also chooses the link from the batch index: the first batch buys ten, the second twenty, anything else this
    // chapter. Nothing happens without a model.
    void configWithModel(const BatchBuyPtr& model, qint64 batchIndex, qint64 couponId, qint64 buyType) override;
    void configModelWithAssign(const BatchBuyPtr& model, qint64 batchIndex, qint64 couponId, qint64 buyType) override;
    void updateViewWithBuyType(std::optional<PurchaseType> type) override;

    quint64 batchBuyType() const { return m_batchBuyType; }
    void setBatchBuyType(quint64 type) { m_batchBuyType = type; }

    void updateButtonState(double balance, bool animated) override;
    void updateUserBalance(std::function<void(BalanceResult)> completion) override;
    void buyButtonClickWithType(ButtonState state) override;
    void buyRequestWithBlockWithCompletion(BuyCompletion completion) override;

    // Asks the picture question, or sends the order.
    void buyBook();
    void showBuyMiguBookAlert();

    // The question on screen, for tests; null when none is asked.
    PLVVerifyCodeView* verifyCodeView() const { return m_verifyView; }

protected:
    void initBaseVars() override;
    void initContentView() override;
    void spaceSingleTouchAction() override;
    QList<Row> layoutRows() const override;
    double currentBalance() const override;
    bool isBalanceKnown() const override;
    PLVBuyBottomView* makeBottomView(const QRectF& frame) override;
    TableViewCell* cellForRow(TableView& table, IndexPath path) override;
    void configChapterCell(PLVBatchBuyChapterInfoCell& cell) override;
    void didSelectRow(int row) override;

private:
    void refresh(bool animated);
    void requestPurchase(std::function<void(int code)> done);
    void storeAutoBuyAfterBuy();
    QString purchaseDescription() const;
    QStringList chapterIds() const { return {QString::number(chapterId)}; }

    quint64 m_batchBuyType = 0;
    QPointer<PLVAlertView> m_alert;
    QPointer<PLVVerifyCodeView> m_verifyView;
};

} // namespace pelio
