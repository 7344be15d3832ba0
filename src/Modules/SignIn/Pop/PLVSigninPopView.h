#pragma once

#include "Platform/System/Clock.h"
#include "Platform/Ui/Label.h"
#include "Shared/Base/PLVUIView.h"
#include "Shared/Views/PLVPanelView.h"

#include <QColor>
#include <QFont>
#include <QPointer>

#include <functional>
#include <optional>

namespace pelio {

// The kinds of bubble.
enum class signPopType {
    Watering = 1,          // how many more waterings give how many beans
    WateringWithPrize = 2, // the same, and which prize
    TipAbove = 3,          // a tip over the spot
    TipBelow = 4,          // a tip under the spot
};

// Where the bubble stands from its spot.
enum class signPopDir {
    Above = 0, // its arrow points down
    Below = 1, // its arrow points up
};

// A speech bubble whose arrow points at a spot: how many more waterings give how many beans (and which prize), or a
// tip. It springs out of the arrow's tip, shrinks back into it, and goes by itself after 5 seconds unless told not to.
// The bubble view keeps the frame (0, 0, 123, 120); add it at the origin of the view whose coordinates the spot uses.
// The counts go with the kinds that show them, a tip with the two tip kinds.
class PLVSigninPopView : public PLVUIView {
public:
    PLVSigninPopView(QPointF showPoint, signPopType type, int wateringCount, int beanCount, bool autoHide);
    // The prize name is kept whatever the kind.
    PLVSigninPopView(QPointF showPoint, signPopType type, int wateringCount, int beanCount, const QString& prize,
                     bool autoHide);
    PLVSigninPopView(QPointF showPoint, signPopType type, const QString& tip, bool autoHide);

    std::function<void(bool finished)> hideFinished;

    // Takes the text and the direction of the kind again.
    void configWithType();
    // Builds the bubble anew, standing as `direction` says.
    void configSubviews(std::optional<signPopDir> direction);
    void initSubViews() {}

    void showPopView();
    // Once built, the bubble is already in view; this only starts the wait before it goes.
    void showPopViewWithoutAnimation() { configAutoHide(); }
    void configAutoHide();
    void hidePopView();

    PLVPanelView* popView() const { return m_popView; }
    void setPopView(PLVPanelView* view) { m_popView = view; }
    Label* contentLabel() const { return m_contentLabel; }
    void setContentLabel(Label* label) { m_contentLabel = label; }
    std::optional<QPointF> offsetPoint() const { return m_offsetPoint; }
    double panelWidth() const { return m_panelWidth; }
    double panelHeight() const { return m_panelHeight; }
    void setPanelHeight(double height) { m_panelHeight = height; }
    double arrowOffset() const { return m_arrowOffset; }
    double arrowDis() const { return m_arrowDis; }
    void setArrowDis(double gap) { m_arrowDis = gap; }
    // What the owner may tell the panel; its spring keeps its own pace, and the auto-hide always waits 5 seconds.
    double popDurationTime() const { return m_popDurationTime; }
    double hideDurationTime() const { return m_hideDurationTime; }
    double autoHideDurationTime() const { return m_autoHideDurationTime; }
    const std::optional<QString>& contentText() const { return m_contentText; }
    void setContentText(const std::optional<QString>& text) { m_contentText = text; }
    std::optional<signPopDir> popDir() const { return m_popDir; }
    bool isAutoHide() const { return m_isAutoHide; }
    void setIsAutoHide(bool autoHide) { m_isAutoHide = autoHide; }
    std::optional<int> wateringCount() const { return m_wateringCount; }
    std::optional<int> beanCount() const { return m_beanCount; }
    const std::optional<QString>& priceName() const { return m_priceName; }
    void setPriceName(const std::optional<QString>& name) { m_priceName = name; }
    std::optional<signPopType> popType() const { return m_popType; }
    const QFont& contentFont() const { return m_contentFont; }
    void setContentFont(const QFont& font) { m_contentFont = font; }
    const QColor& contentBlackColor() const { return m_contentBlackColor; }
    void setContentBlackColor(const QColor& color) { m_contentBlackColor = color; }
    const QColor& contentGreenColor() const { return m_contentGreenColor; }
    void setContentGreenColor(const QColor& color) { m_contentGreenColor = color; }
    const Timer& fadeOutTimer() const { return m_fadeOutTimer; }
    // The timer it replaces stops.
    void setFadeOutTimer(Timer timer) { m_fadeOutTimer = std::move(timer); }

private:
    PLVSigninPopView(QPointF showPoint, signPopType type, bool autoHide);

    QPointer<PLVPanelView> m_popView;
    std::optional<QPointF> m_offsetPoint;
    double m_panelWidth = 123;
    double m_panelHeight = 120;
    double m_arrowOffset = 96;
    double m_arrowDis = 3;
    double m_popDurationTime = 0.16;
    double m_hideDurationTime = 0.04;
    double m_autoHideDurationTime = 5;
    std::optional<QString> m_contentText;
    std::optional<signPopDir> m_popDir;
    bool m_isAutoHide = true;
    std::optional<int> m_wateringCount;
    std::optional<int> m_beanCount;
    std::optional<QString> m_priceName;
    std::optional<signPopType> m_popType;
    QPointer<Label> m_contentLabel;
    QFont m_contentFont;
    QColor m_contentBlackColor;
    QColor m_contentGreenColor;
    Timer m_fadeOutTimer;
};

} // namespace pelio
