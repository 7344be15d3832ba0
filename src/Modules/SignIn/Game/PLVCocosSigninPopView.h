#pragma once

#include "Platform/System/Clock.h"
#include "Platform/Ui/Scene/SceneNode.h"

namespace pelio {

// The speech bubble of the game: a panel 123 points wide whose arrow points at a place of the scene, with a tip or with
// the waterings still needed and the beans (and prize) they bring. It pops in with a spring, may hide itself after five
// seconds, and shrinks away when hidden.
class PLVCocosSigninPopView : public scene::ColorNode {
public:
    enum PopType { WateringBeans = 0, WateringBeansPrize = 1, TipAbove = 2, TipBelow = 3 };
    enum PopDir { Above = 0, Below = 1 };

    static constexpr double kPanelWidth = 123;
    static constexpr double kArrowOffset = 96;     // from the left edge to the arrow's tip
    static constexpr double kNearArrowOffset = 45; // the same, for a bubble that hangs to the right of its arrow
    static constexpr double kArrowDistance = 3;    // from the panel's edge to the tip
    static constexpr double kTextWidth = kPanelWidth - 30;

    // The point is the arrow's tip, with y measured down from the top of the view.
    PLVCocosSigninPopView(QPointF showPoint, int type, const QString& tip, bool autoHide);
    PLVCocosSigninPopView(QPointF showPoint, int type, int wateringCount, int beanCount, bool autoHide);
    PLVCocosSigninPopView(QPointF showPoint, int type, int wateringCount, int beanCount, const QString& prizeName,
                          bool autoHide);

    // A bubble under its arrow that hangs to the right of the arrow instead of to its left, pointing at the same place.
    void hangToTheRight();
    double arrowOffset() const { return m_arrowOffset; }

    void showPopView();
    void hidePopView();

    int popType() const { return m_popType; }
    int popDir() const { return m_popDir; }
    double panelHeight() const { return m_panelHeight; }
    QString contentText() const { return m_contentText; }
    scene::TextNode* contentLabel() const { return m_contentLabel; }
    bool isHiding() const { return m_hiding; }

private:
    void configWithType();
    void configSubviews(int direction);
    void showBeanLabel(const QFont& font);
    void addPanel(const QString& background);

    QPointF m_offsetPoint;
    QString m_priceName;
    QString m_contentText;
    int m_wateringCount = 0;
    int m_beanCount = 0;
    bool m_isAutoHide = false;
    int m_popDir = Above;
    int m_popType = TipAbove;
    double m_panelHeight = 120;
    scene::TextNode* m_contentLabel = nullptr;
    scene::Node* m_panel = nullptr;
    double m_arrowOffset = kArrowOffset;
    Timer m_timer;
    bool m_hiding = false;
};

} // namespace pelio
