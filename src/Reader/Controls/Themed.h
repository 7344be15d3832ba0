#pragma once

#include "Reader/Theme/EKOThemeManager.h"

#include <QString>

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace pelio {

// The name of a class as written in the code, without its namespaces.
inline QString plainClassName(const std::type_info& type) {
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    const QString full = QString::fromLatin1(status == 0 && demangled ? demangled.get() : type.name());
    const qsizetype scope = full.lastIndexOf("::");
    return scope < 0 ? full : full.mid(scope + 2);
}

// Makes a view restyle itself whenever the theme changes in the way that its mode follows.
//
// Colours are looked up under the class that the control really is, so that a subclass reads a colour group of its
// own; only a table view may be told to read another one.
template <class Base>
class Themed : public Base {
public:
    template <class... Arguments>
    Themed(const EKOThemeManager& theme, ObserveMode mode, Arguments&&... arguments)
        : Base(std::forward<Arguments>(arguments)...), m_theme(theme), m_mode(mode) {
        theme.observe(mode, this, [this] { updateStyle(); });
    }

    const EKOThemeManager& themeManager() const { return m_theme; }
    ObserveMode observeMode() const { return m_mode; }

    // The class name that colours are looked up under.
    virtual QString themeClassName() const { return plainClassName(typeid(*this)); }

    // Resolves every stored name again.
    virtual void updateStyle() = 0;

protected:
    QColor themeColor(const QString& name) const { return m_theme.colorWithName(name, m_mode, themeClassName()); }
    QImage themeImage(const QString& name) const { return m_theme.imageWithName(name, m_mode); }

private:
    const EKOThemeManager& m_theme;
    ObserveMode m_mode;
};

} // namespace pelio
