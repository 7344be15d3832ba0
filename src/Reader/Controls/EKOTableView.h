#pragma once

#include "Platform/Ui/TableView.h"
#include "Reader/Controls/Themed.h"

namespace pelio {

// A table whose background and lines follow the theme.
class EKOTableView : public Themed<TableView> {
public:
    EKOTableView(const EKOThemeManager& theme, ObserveMode mode, const QRectF& frame,
                 TableStyle style = TableStyle::Plain)
        : Themed(theme, mode, frame, style) {}

    // Reads the colours of another class, for a table with a colour group of its own. Set it before any colour name.
    void setThemeClassKey(const QString& className) { m_themeClassKey = className; }
    QString themeClassName() const override {
        return m_themeClassKey.isEmpty() ? Themed::themeClassName() : m_themeClassKey;
    }

    void setBackgroundColorName(const QString& name) {
        m_backgroundColorName = name;
        updateStyle();
    }

    void setSeparatorColorName(const QString& name) {
        m_separatorColorName = name;
        updateStyle();
    }

    void updateStyle() override {
        if (!m_backgroundColorName.isEmpty())
            setBackgroundColor(themeColor(m_backgroundColorName));
        if (!m_separatorColorName.isEmpty())
            setSeparatorColor(themeColor(m_separatorColorName));
    }

private:
    QString m_backgroundColorName;
    QString m_separatorColorName;
    QString m_themeClassKey;
};

} // namespace pelio
