#pragma once

#include "Platform/System/Clock.h"
#include "Shared/Toast/PLVToastMark.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace pelio {

class PLVBookProgressHUD;
class View;

// The app's one toast: a new one replaces the one that is showing.
//
//     PLVToastManager::showNoticeToastWithName("StringShareSuccess", PLVToastMark::Success);
//
// The static operations may be called from any thread and take effect on a later turn of the main loop, in the order
// of the calls. A `key` is looked up with `localized`; a `text` is shown as it is. Without a view the toast goes to the
// key window.
class PLVToastManager : public QObject {
public:
    static constexpr Duration kNoticeDuration{2000};

    // --- Notices: they go by themselves after two seconds and let touches through. ---

    static void showNoticeToastWithName(const QString& key, PLVToastMark mark, View* view = nullptr);
    static void showNoticeToastWithName(const QString& key, PLVToastMark mark, Duration showAfter,
                                        View* view = nullptr);
    static void showNoticeToastWithMessageName(const QString& key, PLVToastMark mark, View* view = nullptr);
    static void showNoticeToastWithMsg(const QString& text, PLVToastMark mark, View* view = nullptr);
    static void showToastAfterIndicator(const QString& text, PLVToastMark mark, View* view = nullptr);
    static void showNotReachableErrorToastInView(View* view = nullptr);

    // The loading animation. It stays until it is dismissed or replaced.
    static void showIndicatorToastWithName(const QString& key, View* view = nullptr, bool blockUserInteraction = false);

    // Stays for good unless the delay is above 0.
    static void showToast(const QString& text, View* view, Duration dismissAfterDelay, PLVToastMark mark,
                          bool blockUserInteraction = false);

    // Changes the text of the toast that is showing, if any, and nothing else about it.
    static void changeToastMassage(const QString& text);
    static void dismissToast();
    // Acts only when the identifier is the current `toastIdentifier`.
    static void dismissToastWithIdentifier(quint64 identifier);

    // --- Main thread only ---

    static PLVToastManager& sharedManager();

    bool isVisible() const; // also while it fades out
    PLVBookProgressHUD& hud();

    // A caller may name the toast that is showing. Every showing and dismissal sets this back to 0.
    quint64 toastIdentifier() const { return m_toastIdentifier; }
    void setToastIdentifier(quint64 identifier) { m_toastIdentifier = identifier; }

private:
    PLVToastManager() = default;

    void doShowToast(const QString& text, View* view, Duration dismissAfterDelay, PLVToastMark mark,
                     bool blockUserInteraction);
    void doDismissToast();

    QPointer<PLVBookProgressHUD> m_hud; // goes with a host view that is deleted, and is then made anew
    quint64 m_toastIdentifier = 0;
};

} // namespace pelio
