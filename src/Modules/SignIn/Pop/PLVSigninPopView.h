#pragma once

#include "Platform/System/Clock.h"
#include "Platform/Ui/Label.h"
#include "Shared/Base/PLVUIView.h"
#include "Shared/Views/PLVPanelView.h"

#include <QPointer>

#include <functional>
#include <optional>

namespace pelio {

// A speech bubble whose arrow points at a spot: how many more waterings give how many beans (and which prize), or a
// tip. It springs out of the arrow's tip, shrinks back into it, and goes by itself after 5 seconds unless told not to.
// Add it at the origin of the view whose coordinates the spot uses.
class PLVSigninPopView : public PLVUIView {
public:
    enum class Type { Watering = 1, WateringWithPrize = 2, TipAbove = 3, TipBelow = 4 };

    static constexpr double kPanelWidth = 123;
    static constexpr double kArrowOffset = 96;
    static constexpr double kArrowGap = 3;

    PLVSigninPopView(QPointF showPoint, Type type, int wateringCount, int beanCount, bool autoHide,
                     const QString& prize = {});
    PLVSigninPopView(QPointF showPoint, Type type, const QString& tip, bool autoHide);

    std::function<void(bool)> hideFinished;

    void showPopView();
    void showPopViewWithoutAnimation() { configAutoHide(); }
    void configAutoHide();
    void hidePopView();

    PLVPanelView* popView() const { return m_popView; }
    Label* contentLabel() const { return m_contentLabel; }
    double panelHeight() const { return m_panelHeight; }

private:
    void configSubviews();

    QPointF m_showPoint;
    Type m_type;
    int m_wateringCount = 0;
    int m_beanCount = 0;
    QString m_prize;
    QString m_contentText;
    bool m_isAutoHide;
    bool m_below = false;
    double m_panelHeight = 120;
    QPointer<PLVPanelView> m_popView;
    QPointer<Label> m_contentLabel;
    Timer m_fadeOutTimer;
};

} // namespace pelio
