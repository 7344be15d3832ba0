/*
 * Sends requests for a toast to the main loop, where one shared display is filled and shown, so a
 * new toast replaces the one that is up. A duration above zero closes the toast by itself; zero
 * leaves it up until it is dismissed or replaced. Host views travel as guarded pointers, because
 * they may be deleted before the call runs, and a null host means the key window.
 */
#include "Shared/Toast/PLVToastManager.h"

#include "Platform/System/Queues.h"
#include "Platform/System/Resources.h"
#include "Shared/Toast/PLVBookProgressHUD.h"

namespace pelio {

PLVToastManager& PLVToastManager::sharedManager() {
    static auto* const manager = new PLVToastManager;
    return *manager;
}

void PLVToastManager::showNoticeToastWithName(const QString& key, PLVToastMark mark, View* view) {
    showNoticeToastWithMsg(localized(key), mark, view);
}

void PLVToastManager::showNoticeToastWithName(const QString& key, PLVToastMark mark, Duration showAfter, View* view) {
    // The due time is fixed at the call, so time spent in the queue counts towards the delay: of
    // 500 ms with 80 ms spent, 420 ms remain. If the moment has passed, the wait is 0.
    const Duration due = Clock::uptime() + showAfter;
    onMain(processOwner(), [text = localized(key), mark, due, host = QPointer<View>(view)] {
        after(std::max(due - Clock::uptime(), 0ms), processOwner(),
              [text, mark, host] { sharedManager().doShowToast(text, host, kNoticeDuration, mark, false); });
    });
}

void PLVToastManager::showNoticeToastWithMessageName(const QString& key, PLVToastMark mark, View* view) {
    showNoticeToastWithName(key, mark, view);
}

void PLVToastManager::showNoticeToastWithMsg(const QString& text, PLVToastMark mark, View* view) {
    showToast(text, view, kNoticeDuration, mark);
}

void PLVToastManager::showToastAfterIndicator(const QString& text, PLVToastMark mark, View* view) {
    showNoticeToastWithMsg(text, mark, view);
}

void PLVToastManager::showNotReachableErrorToastInView(View* view) {
    showNoticeToastWithName("StringToastNotReachableError", PLVToastMark::Error, view);
}

void PLVToastManager::showIndicatorToastWithName(const QString& key, View* view, bool blockUserInteraction) {
    showToast(localized(key), view, 0ms, PLVToastMark::Loading, blockUserInteraction);
}

void PLVToastManager::showToast(const QString& text, View* view, Duration dismissAfterDelay, PLVToastMark mark,
                                bool blockUserInteraction) {
    // Whether a host was given is noted now, since later a deleted view and one that was never
    // given both read as null.
    onMain(processOwner(), [=, hadHost = view != nullptr, host = QPointer<View>(view)] {
        // A notice outlives its screen and moves to the key window; a wait that nobody would end must not.
        if (hadHost && !host && dismissAfterDelay <= 0ms)
            return;
        sharedManager().doShowToast(text, host, dismissAfterDelay, mark, blockUserInteraction);
    });
}

void PLVToastManager::changeToastMassage(const QString& text) {
    onMain(processOwner(), [text] {
        // Asked first, so that a change of text neither creates a display nor alters one that is
        // down.
        if (sharedManager().isVisible())
            sharedManager().hud().setText(text);
    });
}

void PLVToastManager::dismissToast() {
    onMain(processOwner(), [] { sharedManager().doDismissToast(); });
}

void PLVToastManager::dismissToastWithIdentifier(quint64 identifier) {
    onMain(processOwner(), [identifier] {
        if (identifier == sharedManager().toastIdentifier())
            sharedManager().doDismissToast();
    });
}

bool PLVToastManager::isVisible() const {
    return m_hud && m_hud->isShowing();
}

PLVBookProgressHUD& PLVToastManager::hud() {
    // Creates the display if there is none; isVisible() and doDismissToast() test the pointer
    // themselves, so as not to create one.
    if (!m_hud)
        m_hud = new PLVBookProgressHUD(PLVToastMark::None, this);
    return *m_hud;
}

void PLVToastManager::doShowToast(const QString& text, View* view, Duration dismissAfterDelay, PLVToastMark mark,
                                  bool blockUserInteraction) {
    PLVBookProgressHUD& display = hud();
    // Closed without a fade before the new content goes in. This ends the old session, so its
    // timer can't close the new toast, and takes the display off its host, so the new toast fades
    // in even on the same view.
    display.dismiss(false);
    m_toastIdentifier = 0;

    display.setText(text);
    display.setUserInteractionEnabled(blockUserInteraction);
    display.updateToastType(mark);
    display.showInView(view);
    // The timer must follow the showing: showInView() draws a new session ID, and a timer started
    // earlier would hold the old one and do nothing.
    if (dismissAfterDelay > 0ms)
        display.dismissAfterDelay(dismissAfterDelay);
}

void PLVToastManager::doDismissToast() {
    m_toastIdentifier = 0;
    if (m_hud)
        m_hud->dismiss();
}

} // namespace pelio
