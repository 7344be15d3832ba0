#pragma once

#include "Reader/Controls/Themed.h"
#include "Shared/Pop/PLVPopSpringButton.h"

#include <map>

namespace pelio {

// A button whose colours and pictures follow the theme. An empty name leaves what is shown and stops following.
class EKOButton : public Themed<PLVPopSpringButton> {
public:
    EKOButton(const EKOThemeManager& theme, ObserveMode mode, const QRectF& frame = {});
    // An icon over a small caption, following the night mode. The icon is the picture `imageName` + "_normal", and
    // "_pressed" while it is held.
    EKOButton(const EKOThemeManager& theme, const QString& title, const QString& imageName, const QRectF& frame = {});

    void setTitleColorName(const QString& name, ControlState state = ControlState::Normal);
    void setImageName(const QString& name, ControlState state = ControlState::Normal);
    void setBackgroundImageName(const QString& name, ControlState state = ControlState::Normal);
    void setBackgroundImageWithColorName(const QString& name, ControlState state = ControlState::Normal);
    void setBorderColorName(const QString& name);

    void updateStyle() override;

protected:
    QRectF imageRect() const override;
    QRectF titleRect() const override;

private:
    enum class Aspect { TitleColor, Image, BackgroundImage, BackgroundColor, BorderColor };
    using Key = std::pair<Aspect, ControlState>;

    void setThemedName(Key key, const QString& name);
    void apply(Key key, const QString& name);

    std::map<Key, QString> m_names;
    bool m_isCaptioned = false;
};

} // namespace pelio
