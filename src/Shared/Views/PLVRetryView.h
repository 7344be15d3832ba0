#pragma once

#include "Platform/System/Clock.h"
#include "Platform/Ui/View.h"

#include <optional>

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

    // The time of one turn of the icon.
    Duration refreshSingleTime() const { return m_refreshSingleTime; }
    void setRefreshSingleTime(Duration time) { m_refreshSingleTime = time; }
    ImageView* refreshIcon() const { return m_refreshIcon; }
    Button* refreshButton() const { return m_refreshButton; }

signals:
    void retryClick();

private:
    bool isSpinning() const;

    ImageView* m_refreshIcon;
    Button* m_refreshButton;
    Duration m_refreshSingleTime;
    std::optional<Duration> m_refreshTime; // when the last spin started
    Timer m_pause;
};

} // namespace pelio
