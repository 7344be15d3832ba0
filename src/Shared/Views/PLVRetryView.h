#pragma once

#include "Platform/System/Clock.h"
#include "Platform/Ui/View.h"

namespace pelio {

class Button;
class ImageView;

// A short red title and a refresh icon. A tap spins the icon, and no further tap counts until the spin has ended.
class PLVRetryView : public View {
    Q_OBJECT

public:
    PLVRetryView(const QRectF& frame, const QString& title);

    void refreshBalanceAnimationStart();
    // For the owner, when the retried request is over. The icon finishes its turn.
    void refreshBalanceAnimationEnd();
    // Whether a retry is still under way; if so the spin starts afresh.
    bool autoCheckRefreshBalanceAnimating();

signals:
    void retryClick();

private:
    bool isSpinning() const;

    ImageView* m_refreshIcon;
    Button* m_refreshButton;
    Duration m_refreshTime{};
    Timer m_pause;
};

} // namespace pelio
