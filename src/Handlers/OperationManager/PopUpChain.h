#pragma once

#include "Shared/Navigator.h"

#include <QObject>

#include <functional>

// After the launch, and again on each switch of the main tab, up to three pop-ups may come, strictly one after
// another: an operation notice, the rating prompt and a coupon notice. Each comes from a link that, once it has
// nothing to show or its pop-up is closed, hands the turn to the next one. Main thread only.
namespace pelio {

// A link of the chain.
class PopUpBaseController : public QObject {
public:
    // The chain has reached this link: the turn is pending until the link acts on it.
    virtual void notifyCheckModelBegin(bool ready = true);
    virtual void checkStateIsOk() {}

    bool isPreconditionsOK() const { return m_isPreconditionsOK; }
    void setIsPreconditionsOK(bool ok) { m_isPreconditionsOK = ok; }

private:
    bool m_isPreconditionsOK = false;
};

// Port: the coupon notice, the last link. Nothing follows it.
class CouponChainLink {
public:
    virtual ~CouponChainLink() = default;

    virtual void notifyCheckModelBegin(bool /*ready*/) {}
};

// What started the current pass. Only the launch pass, before the first switch of tabs, may offer the rating prompt.
class PLVPopUpManager {
public:
    static constexpr qint64 Trigger_Setup_None = 0;
    static constexpr qint64 Trigger_Click_Shelf = 4;
    static constexpr qint64 Trigger_Click_Store = 5;
    static constexpr qint64 Trigger_Click_More = 6;

    static PLVPopUpManager& shareInstance();

    qint64 curTrigger() const { return m_curTrigger; }
    void setCurTrigger(qint64 trigger) { m_curTrigger = trigger; }
    static qint64 triggerOfTab(RootTab tab);

    // Whether a pop-up of the chain is on the screen. A pass that would start now does nothing instead, so that two
    // pop-ups never cover each other.
    bool isChainPopUpShowing() const;
    // Each pop-up of the chain answers here whether it is showing.
    void addShowingCheck(QObject* owner, std::function<bool()> isShowing);

    // The launch pass: the operation link when there are pop notices, else the rating link directly.
    void startLaunchPass();
    // A switch to another tab: the operation link on the next turn, after the trigger and the coupon link have heard
    // of it.
    void startTabPass(RootTab tab);

private:
    PLVPopUpManager() = default;

    struct ShowingCheck {
        QPointer<QObject> owner;
        std::function<bool()> isShowing;
    };

    qint64 m_curTrigger = Trigger_Setup_None;
    QList<ShowingCheck> m_showingChecks;
};

} // namespace pelio
