#pragma once

#include "Modules/Purchase/PLVBatchBuyModel.h"
#include "Modules/WebPage/Books/PurchasePorts.h"
#include "Shared/Base/PLVSlidePanelBaseViewController.h"

#include <QPointer>
#include <QStringList>

#include <functional>

// What the purchase coordinator asks of its slide-up panels, and what the panels tell the screen below them. A screen
// that wants to hear a panel implements its delegate; the coordinator finds it by a checked cast.
namespace pelio {

class ImageView;
class NavigationController;

// A delegate that is dropped with the object that implements it.
template <class Delegate>
class WeakDelegate {
public:
    WeakDelegate() = default;
    WeakDelegate(QObject* object, Delegate* delegate) : m_object(delegate ? object : nullptr), m_delegate(delegate) {}

    Delegate* get() const { return m_object ? m_delegate : nullptr; }
    Delegate* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    QPointer<QObject> m_object;
    Delegate* m_delegate = nullptr;
};

// Empty unless the object answers the calls of that delegate.
template <class Delegate>
WeakDelegate<Delegate> delegateOf(QObject* object) {
    return {object, dynamic_cast<Delegate*>(object)};
}

// The purchase panel's report after a purchase, or a request of the reader (see PLVBuyResult).
class PLVBuyViewControllerDelegate {
public:
    virtual ~PLVBuyViewControllerDelegate() = default;
    virtual void buyChaptersWithResult(PLVBuyResult result, const QString& bookId, const QStringList& chapterIds) = 0;
};

// The choosers report kChooserClosed when the reader tapped outside them, anything else with a choice.
inline constexpr int kChooserClosed = 1;
inline constexpr int kChooserChose = 0;

class PLVBatchSelectViewControllerDelegate {
public:
    virtual ~PLVBatchSelectViewControllerDelegate() = default;
    // The index is an item index of the offer (BatchIndex).
    virtual void batchSelectResult(int result, qint64 selectIndex) = 0;
};

class PLVBeanCouponSelectViewControllerDelegate {
public:
    virtual ~PLVBeanCouponSelectViewControllerDelegate() = default;
    // A coupon id, or CouponId::kDeclined.
    virtual void beanCouponSelectResult(int result, qint64 selectId) = 0;
};

class PLVRechargeInvokeViewControllerDelegate {
public:
    virtual ~PLVRechargeInvokeViewControllerDelegate() = default;
    virtual void rechargeResult(PLVRechargeResult result) = 0;
};

// The screen under a monthly hint hears which of its buttons was tapped; the tag tells the hint from its other alerts.
class PLVMonthlyAlertDelegate {
public:
    virtual ~PLVMonthlyAlertDelegate() = default;
    virtual void monthlyAlertClickedButtonAtIndex(int tag, int index) = 0;
};

// The panel that shows what is being bought, its price, coupon and balance, and buys it.
class PLVBuyPanel : public PLVSlidePanelBaseViewController {
public:
    // The coordinator's cover view, shown as the book of the chapter row. Not owned.
    virtual void configBookPageCover(ImageView* cover) = 0;
    // The offer, the chosen unit (BatchIndex), the chosen coupon (CouponId or an id) and 1 whole book or 3 chapter.
    virtual void configWithModel(const BatchBuyPtr& model, qint64 batchIndex, qint64 couponId, qint64 buyType) = 0;
    // The coupon list is still on its way.
    virtual void setIsRequestCoupon(bool loading) = 0;
    virtual void setDelegate(WeakDelegate<PLVBuyViewControllerDelegate> delegate) = 0;
    // The reader has paid in another app: say that the beans may take a moment, until the balance is refreshed.
    virtual void autoShowRefreshBalanceNotice(bool show) = 0;
    // Buys the current selection without a tap; the completion runs exactly once with the result and the chapters
    // bought. A purchase that is running already answers Failed and sends nothing.
    virtual void tryAutoPurchaseForModel(const BatchBuyPtr& model,
                                         std::function<void(PLVBuyResult, const QStringList&)> completion) = 0;
};

// The chooser of how many chapters to buy.
class PLVBatchSelectPanel : public PLVSlidePanelBaseViewController {
public:
    virtual void setDelegate(WeakDelegate<PLVBatchSelectViewControllerDelegate> delegate) = 0;
    virtual void configureDataModel(const BatchBuyPtr& model, qint64 selectedIndex) = 0;
    virtual void setMiguMode(bool partner) = 0;
};

// Makes the panels. The panels' own code connects it; while it is unconnected no panel can be shown and a flow that
// needs one says that buying is not available.
class PurchasePanelMaker {
public:
    virtual ~PurchasePanelMaker() = default;

    virtual PLVBuyPanel* makeBuyPanel() { return nullptr; }
    virtual PLVBatchSelectPanel* makeBatchSelectPanel() { return nullptr; }
};

// The partner platform's purchase: its panel, and its offer for a chapter made from what the partner sent with the
// chapter. While unconnected a partner chapter cannot be bought, and the reader is told so.
class PartnerPurchasePanels {
public:
    virtual ~PartnerPurchasePanels() = default;

    virtual PLVBuyPanel* makeBuyPanel() { return nullptr; }
    // The chapter alone at `price`, with the next ten (batch index 0) and twenty (index 1) when the partner offers
    // them; null when the partner has sent no order for the chapter.
    virtual BatchBuyPtr offerForChapter(const QString& /*bookId*/, qint64 /*chapterId*/, const QString& /*chapterName*/,
                                        double /*price*/) {
        return nullptr;
    }
};

// The recharge panels, which the recharge screens connect. While unconnected the coordinator says that recharging is
// not available and leaves the purchase panel as it was.
class PurchaseRechargePanels {
public:
    virtual ~PurchaseRechargePanels() = default;

    // The slide-up recharge panel on a channel (-1: the panel chooses), titled `title`. A panel opened from the
    // channel chooser shows the products alone, without the notice bar above them.
    virtual PLVSlidePanelBaseViewController* makeRechargePanel(int /*channel*/, const QString& /*title*/,
                                                               bool /*night*/,
                                                               WeakDelegate<PLVRechargeInvokeViewControllerDelegate>,
                                                               bool /*rechargeItemsOnly*/ = false) {
        return nullptr;
    }
    // Gives a recharge panel made here the channel, title, mode and delegate of a new need; whether it shows the
    // products alone stays as it was when it was first shown. False when `panel` is not one.
    virtual bool configRechargePanel(PLVSlidePanelBaseViewController* /*panel*/, int /*channel*/,
                                     const QString& /*title*/, bool /*night*/,
                                     WeakDelegate<PLVRechargeInvokeViewControllerDelegate>,
                                     bool /*rechargeItemsOnly*/) {
        return false;
    }
    // The slide-up chooser of a channel among those offered; `chosen` runs with the channel. Leaving it is told to
    // `leaving` (back, or a tap outside) when there is one, else `cancelled` runs.
    virtual PLVSlidePanelBaseViewController* makeChannelChooser(const QList<int>& /*channels*/,
                                                                const QString& /*title*/, bool /*night*/,
                                                                WeakDelegate<PLVRechargeInvokeViewControllerDelegate>
                                                                /*leaving*/,
                                                                std::function<void(int)> /*chosen*/,
                                                                std::function<void()> /*cancelled*/) {
        return nullptr;
    }
    // Gives a chooser made here the channels, title, mode and waiting screen of a new need, keeping its callbacks;
    // false when `chooser` is not one.
    virtual bool configChannelChooser(PLVSlidePanelBaseViewController* /*chooser*/, const QList<int>& /*channels*/,
                                      const QString& /*title*/, bool /*night*/,
                                      WeakDelegate<PLVRechargeInvokeViewControllerDelegate> /*leaving*/) {
        return false;
    }
    // The chooser of the channel that pays for a membership: without the small print, and `cancelled` tells whether
    // the reader went back to the purchase (true) or left the purchase altogether (false).
    virtual PLVSlidePanelBaseViewController* makeMonthlyChannelChooser(const QList<int>& /*channels*/, bool /*night*/,
                                                                       std::function<void(int)> /*chosen*/,
                                                                       std::function<void(bool)> /*cancelled*/) {
        return nullptr;
    }
};

// The partner platform's recharge page reports whether a recharge finished and how it was paid (PLVMiguUtil's pay
// types, 0 when none was chosen).
class MiguRechargeDelegate {
public:
    virtual ~MiguRechargeDelegate() = default;
    virtual void miguRechargeResult(bool finished, int rechargeType) = 0;
};

// The partner platform's recharge and balance pages, which the partner feature connects. While unconnected the
// reader reads that recharging is not available, and nothing opens.
class PartnerRechargePages {
public:
    virtual ~PartnerRechargePages() = default;

    // Pushes the recharge page on the main navigation once the network, the login and the partner token allow it.
    // `completion` runs exactly once: true when a recharge finished, false when it did not or the page never opened.
    virtual void showPartnerRecharge(std::function<void(bool recharged)> completion);
    // The same page on `navigation`, reporting to `delegate` when it leaves. `opened` runs exactly once, with whether
    // the page was pushed (when not, the reader has been told why).
    virtual void showPartnerRechargeOn(NavigationController* navigation, WeakDelegate<MiguRechargeDelegate> delegate,
                                       std::function<void(bool opened)> opened);
    // The balance at the partner platform, with its recharge button.
    virtual void showPartnerBalance() {}
    // The slide-up panel that holds the recharge page inside the reader; it reports to `delegate` when it closes.
    virtual PLVSlidePanelBaseViewController* makePartnerRechargePanel(const QString& /*title*/, bool /*night*/,
                                                                      WeakDelegate<MiguRechargeDelegate> /*delegate*/) {
        return nullptr;
    }
};

// The chooser of a coupon for the purchase under way: a row for no coupon, then the coupons in the order given.
class PLVBeanCouponSelectPanel : public PLVSlidePanelBaseViewController {
public:
    static constexpr int kTypePurchase = 0;
    static constexpr int kTypeMonthly = 1;

    virtual void setDelegate(WeakDelegate<PLVBeanCouponSelectViewControllerDelegate> delegate) = 0;
    // With no coupons the chosen id becomes CouponId::kNone, and `loading` shows a spinner instead of "no coupon".
    virtual void configureWithType(int type, const QList<BeanCouponPtr>& coupons, qint64 selectedId, bool loading) = 0;
};

// Makes the coupon chooser. While unconnected the coordinator says that coupons are not available.
class PurchaseCouponPanels {
public:
    virtual ~PurchaseCouponPanels() = default;

    virtual PLVBeanCouponSelectPanel* makeCouponChooser() { return nullptr; }
};

} // namespace pelio
