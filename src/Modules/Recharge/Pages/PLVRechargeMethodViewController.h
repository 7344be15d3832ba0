#pragma once

#include "Modules/Payment/PLVRechargeMethodModel.h"
#include "Modules/Purchase/PurchasePanels.h"
#include "Modules/Recharge/PLVRechargeDisplayMode.h"
#include "Modules/Recharge/Pages/PLVRechargeMethodView.h"
#include "Shared/Base/PLVUIViewController.h"

namespace pelio {

class PLVNoticeView;

// The full-screen choice of how to top up, outside a purchase: the channels that the server offers under the title
// bar and the operations' recharge notice, and the partner platform's entry when the list allows it. A channel opens
// the recharge page of that channel, which reports to this page's delegate.
class PLVRechargeMethodViewController : public PLVUIViewController, public PLVRechargeMethodViewDelegate {
public:
    explicit PLVRechargeMethodViewController(const PLVRechargeMethodModel& model,
                                             WeakDelegate<PLVRechargeInvokeViewControllerDelegate> delegate = {});

    // The recharge pages opened from here report to this delegate.
    const WeakDelegate<PLVRechargeInvokeViewControllerDelegate>& delegate() const { return m_delegate; }
    void setDelegate(WeakDelegate<PLVRechargeInvokeViewControllerDelegate> delegate) { m_delegate = delegate; }
    // A new model shows once the list reloads; the title and the partner entry keep what the page was built with.
    const PLVRechargeMethodModel& model() const { return m_model; }
    void setModel(const PLVRechargeMethodModel& model) { m_model = model; }
    const PLVRechargeMethodDisplayMode& displayMode() const { return m_displayMode; }
    // Counts only before the page is shown.
    bool showRechargeNotice() const { return m_showRechargeNotice; }
    void setShowRechargeNotice(bool show) { m_showRechargeNotice = show; }

    PLVRechargeMethodView* rechargeMethodView() const { return m_rechargeMethodView; }
    PLVNoticeView* noticeView() const { return m_noticeView; }
    void setNoticeView(PLVNoticeView* noticeView) { m_noticeView = noticeView; }

    QList<PLVRechargeMethodItemModel> rechargeMethods() override;
    void didSelectRechargeMethodAtRow(int row) override;
    void didSelectMiguRecharge() override;

protected:
    void loadView() override;

private:
    PLVRechargeMethodModel m_model;
    WeakDelegate<PLVRechargeInvokeViewControllerDelegate> m_delegate;
    PLVRechargeMethodDisplayMode m_displayMode;
    PLVRechargeMethodView* m_rechargeMethodView = nullptr;
    PLVNoticeView* m_noticeView = nullptr;
    bool m_showRechargeNotice = true;
};

} // namespace pelio
