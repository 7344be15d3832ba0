#pragma once

#include "Modules/Payment/PLVRechargeMethodModel.h"
#include "Modules/Purchase/PurchasePanels.h"
#include "Modules/Recharge/PLVRechargeDisplayMode.h"
#include "Modules/Recharge/Pages/PLVRechargeMethodView.h"
#include "Shared/Base/PLVSlidePanelBaseViewController.h"

namespace pelio {

class PLVNoticeView;

// How the channel chooser reports the reader's choice.
class PLVRechargeMethodSelectDelegate {
public:
    virtual ~PLVRechargeMethodSelectDelegate() = default;

    virtual void didSelectRechargeChannel(PLVRechargeChannel channel) = 0;
    // Left without a choice: by the back button (true) or by a tap outside the panel (false).
    virtual void rechargeMethodSelectionCanceled(bool /*byBackButton*/) {}
};

// The slide-up choice of a recharge channel inside a purchase. It tells its method delegate the chosen channel and
// never opens a recharge screen or closes itself: the delegates decide what comes next. When a screen waits for a
// recharge result, that screen, and not the method delegate, hears that the reader left.
class PLVRechargeMethodInvokeViewController : public PLVSlidePanelBaseViewController,
                                              public PLVRechargeMethodViewDelegate {
public:
    // The content of a chooser with the small print, and of one without (the membership's), under a notice bar.
    static constexpr double kHeightBelowContent = 220;
    static constexpr double kHeightWithoutNotice = 300;

    PLVRechargeMethodInvokeViewController();

    void setRechargeDelegate(WeakDelegate<PLVRechargeInvokeViewControllerDelegate> delegate) {
        m_rechargeDelegate = delegate;
    }
    void setRechargeMethodDelegate(WeakDelegate<PLVRechargeMethodSelectDelegate> delegate) {
        m_rechargeMethodDelegate = delegate;
    }
    // Shown from the next reload of the list.
    void setModel(const std::optional<PLVRechargeMethodModel>& model) { m_model = model; }
    const std::optional<PLVRechargeMethodModel>& model() const { return m_model; }
    // Counts only before the panel is first shown.
    void setShowRechargeNotice(bool show) { m_showRechargeNotice = show; }

    void configDisplayMode(bool night) override;

    PLVRechargeMethodView* rechargeMethodView() const { return m_rechargeMethodView; }
    PLVNoticeView* noticeView() const { return m_noticeView; }

    QList<PLVRechargeMethodItemModel> rechargeMethods() override;
    void didSelectRechargeMethodAtRow(int row) override;
    // The chooser's list has no partner entry; a caller may still lead here.
    void didSelectMiguRecharge() override;

protected:
    void initBaseVars() override;
    void initContentView() override;
    void viewWillAppear(bool animated) override;
    void backButtonClickAction() override;
    void spaceSingleTouchAction() override;

private:
    void leave(PLVRechargeResult result, bool byBackButton);

    WeakDelegate<PLVRechargeInvokeViewControllerDelegate> m_rechargeDelegate;
    WeakDelegate<PLVRechargeMethodSelectDelegate> m_rechargeMethodDelegate;
    PLVRechargeMethodDisplayMode m_displayMode;
    std::optional<PLVRechargeMethodModel> m_model;
    PLVRechargeMethodView* m_rechargeMethodView = nullptr;
    PLVNoticeView* m_noticeView = nullptr;
    bool m_showRechargeNotice = true;
};

} // namespace pelio
