#pragma once

#include "Reader/Controls/EKOButton.h"
#include "Reader/Controls/EKOLabel.h"
#include "Reader/Controls/EKOPureColorView.h"
#include "Reader/Controls/EKOSlider.h"

namespace pelio {

// Adds the pieces that the reader's panels are made of to a view. All of them follow night mode.
class PanelParts {
public:
    static constexpr double kShadowHeight = 10;
    static constexpr double kCornerRadius = 3;

    enum class ShadowSide { Above, Below }; // of the edge that casts it

    PanelParts(View& parent, const EKOThemeManager& theme) : m_parent(parent), m_theme(theme) {}

    EKOPureColorView* addSurface(const QRectF& frame, const QString& colorName = "NavigationBackground") const;
    // As wide as the parent.
    ImageView* addShadow(double top, ShadowSide side) const;
    // The surface and the shadow of a panel that rises from the bottom edge.
    void addSheetBackground() const;

    EKOLabel* addLabel(const QRectF& frame, const QString& colorName, double fontSize, const QString& text = {}) const;
    // The grey word at the start of a row of settings.
    EKOLabel* addRowTitle(const QRectF& frame, const QString& textKey) const;

    EKOButton* addButton(const QRectF& frame, const QString& name, std::function<void()> action) const;
    EKOButton* addImageButton(const QRectF& frame, const QString& name, const QString& imageName,
                              std::function<void()> action) const;
    // Small, rounded and grey. Without a text key it is left for the caller to give a picture.
    EKOButton* addPillButton(const QRectF& frame, const QString& name, const QString& textKey,
                             std::function<void()> action) const;

    EKOSlider* addSlider(const QRectF& frame, const QString& name, const QString& minimumColorName,
                         const QString& maximumColorName) const;

    // Disables and dims a button that has nothing to do.
    static void setUsable(Button& button, bool usable);

private:
    View& m_parent;
    const EKOThemeManager& m_theme;
};

} // namespace pelio
