#pragma once

#include "Reader/Theme/EKOThemeManager.h"

namespace pelio {

// Makes a view restyle itself whenever the theme changes in the way that its mode follows.
template <class Base>
class Themed : public Base {
public:
    // Colours are looked up under the class name.
    template <class... Arguments>
    Themed(const EKOThemeManager& theme, ObserveMode mode, const QString& className, Arguments&&... arguments)
        : Base(std::forward<Arguments>(arguments)...), m_theme(theme), m_mode(mode), m_className(className) {
        theme.observe(mode, this, [this] { updateStyle(); });
    }

    const EKOThemeManager& themeManager() const { return m_theme; }
    // For a subclass or an instance with a colour group of its own. Call it before setting any colour name.
    void setThemeClassKey(const QString& className) { m_className = className; }

    // Resolves every stored name again.
    virtual void updateStyle() = 0;

protected:
    QColor themeColor(const QString& name) const { return m_theme.colorWithName(name, m_mode, m_className); }
    QImage themeImage(const QString& name) const { return m_theme.imageWithName(name, m_mode); }

private:
    const EKOThemeManager& m_theme;
    ObserveMode m_mode;
    QString m_className;
};

} // namespace pelio
