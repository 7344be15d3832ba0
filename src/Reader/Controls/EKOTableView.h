#pragma once

#include "Platform/Ui/TableView.h"
#include "Reader/Controls/Themed.h"

namespace pelio {

// A table whose background and lines follow the theme.
class EKOTableView : public Themed<TableView> {
public:
    EKOTableView(const EKOThemeManager& theme, ObserveMode mode, const QRectF& frame,
                 TableStyle style = TableStyle::Plain)
        : Themed(theme, mode, "EKOTableView", frame, style) {}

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
};

} // namespace pelio
