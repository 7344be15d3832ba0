#pragma once

#include "Platform/Ui/Switch.h"
#include "Reader/Controls/Themed.h"
#include "Shared/Pop/PLVPopSpringButton.h"

namespace pelio {

// A sliding switch whose colours follow the theme. Its type picks the pair of colours, "On" and "Off" followed by the
// type; it shows the platform's colours until it is given one.
class EKOSwitch : public Themed<Switch> {
public:
    EKOSwitch(const EKOThemeManager& theme, ObserveMode mode, QPointF origin = {}) : Themed(theme, mode, origin) {}

    std::optional<qint32> viewType() const { return m_type; }
    void updateViewType(qint32 type) {
        m_type = type;
        updateStyle();
    }

    void updateStyle() override {
        if (!m_type)
            return;
        setOnColor(themeColor(QString("On%1").arg(*m_type)));
        setOffColor(themeColor(QString("Off%1").arg(*m_type)));
    }

private:
    std::optional<qint32> m_type;
};

// A button that is on while it is selected, its titles in the theme's colours. Its type picks them: "Title" and
// "SelectedTitle" followed by the type.
class EKOSwitchButton : public Themed<PLVPopSpringButton> {
public:
    EKOSwitchButton(const EKOThemeManager& theme, ObserveMode mode, const QRectF& frame = {})
        : Themed(theme, mode, frame) {}

    std::optional<qint32> viewType() const { return m_type; }
    void updateViewType(qint32 type) {
        m_type = type;
        updateStyle();
    }

    void updateStyle() override {
        if (!m_type)
            return;
        setTitleColor(themeColor(QString("Title%1").arg(*m_type)));
        setTitleColor(themeColor(QString("SelectedTitle%1").arg(*m_type)), ControlState::Selected);
    }

private:
    std::optional<qint32> m_type;
};

} // namespace pelio
