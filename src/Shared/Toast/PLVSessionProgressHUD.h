#pragma once

#include "Platform/System/Clock.h"
#include "Platform/Ui/Label.h"

namespace pelio {

// A dark rounded panel with a text under an optional indicator, in the middle of a host view, which it covers. With
// user interaction on it swallows the host's touches. Each showing is a session of its own: a timed dismissal or a
// fade-out begun in one never closes the next.
class PLVSessionProgressHUD : public View {
public:
    // The owner keeps the display until it is first shown; from then on its host does. Its own look is a bold white
    // interface font, and it holds the touches of its host.
    explicit PLVSessionProgressHUD(QObject* owner = nullptr);

    QString text() const { return m_textLabel->text(); }
    void setText(const QString& text);
    Label* textLabel() const { return m_textLabel; }
    View* panelView() const { return m_panel; }
    View* indicatorView() const { return m_indicator; }

    // Without a view it goes to the key window, and moves on to the next one if that closes.
    void showInView(View* view, bool animated = true);
    void dismiss(bool animated = true);
    void dismissAfterDelay(Duration delay, bool animated = true);
    bool isShowing() const { return superview() != nullptr; } // also while it fades out
    QString sessionID() const { return m_sessionID; }

    // 32 upper-case hexadecimal digits, new each time.
    static QString createSessionID();

protected:
    // The display keeps every indicator that it was given, so that it can be set again.
    void setIndicatorView(View* indicator);

    void layoutSubviews() override;
    void didMoveToWindow() override;
    void touchBegan(const Touch&) override {}
    void touchMoved(const Touch&) override {}
    void touchEnded(const Touch&) override {}
    void touchCancelled(const Touch&) override {}
    bool allowsGesture(const Gesture&) const override { return false; }
    bool wheelScrolled(QPointF) override { return true; }
    bool keyPressed(Qt::Key) override { return true; }

private:
    void attachTo(View* host);

    View* m_panel;
    Label* m_textLabel;
    View* m_indicator = nullptr;
    QString m_sessionID;
    bool m_followsKeyWindow = false;
    bool m_fadingOut = false;
};

} // namespace pelio
