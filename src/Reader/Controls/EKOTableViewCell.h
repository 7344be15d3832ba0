#pragma once

#include "Platform/Ui/TableViewCell.h"
#include "Reader/Controls/Themed.h"

namespace pelio {

// A row whose background follows the theme. It shows nothing when it is pressed or selected.
class EKOTableViewCell : public Themed<TableViewCell> {
public:
    EKOTableViewCell(const EKOThemeManager& theme, ObserveMode mode, const QString& className = "EKOTableViewCell")
        : Themed(theme, mode, className) {
        setSelectionColor(Qt::transparent);
    }

    void setBackgroundColorName(const QString& name) {
        m_backgroundColorName = name;
        EKOTableViewCell::updateStyle();
    }

    void updateStyle() override {
        if (!m_backgroundColorName.isEmpty())
            setBackgroundColor(themeColor(m_backgroundColorName));
    }

private:
    QString m_backgroundColorName;
};

} // namespace pelio
