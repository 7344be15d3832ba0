/*
 * Remembers a colour name each for the title, the detail text and the background, and reapplies
 * those that are set whenever one of them or the theme changes.
 */
#pragma once

#include "Platform/Ui/TableViewCell.h"
#include "Reader/Controls/Themed.h"

namespace pelio {

// A row whose texts and background follow the theme. It shows nothing when it is pressed or selected.
class EKOTableViewCell : public Themed<TableViewCell> {
public:
    EKOTableViewCell(const EKOThemeManager& theme, ObserveMode mode) : Themed(theme, mode) {
        setSelectionColor(Qt::transparent);
    }

    void setTitleColorName(const QString& name) {
        m_titleColorName = name;
        // The qualified call bypasses virtual dispatch, so a subclass's override does not run from
        // here. Such an override can therefore call this setter without recursing endlessly.
        EKOTableViewCell::updateStyle();
    }

    void setDetailTextColorName(const QString& name) {
        m_detailColorName = name;
        EKOTableViewCell::updateStyle();
    }

    void setBackgroundColorName(const QString& name) {
        m_backgroundColorName = name;
        EKOTableViewCell::updateStyle();
    }

    void updateStyle() override {
        // A part whose name is empty keeps its present colour.
        if (!m_titleColorName.isEmpty())
            textLabel()->setTextColor(themeColor(m_titleColorName));
        if (!m_detailColorName.isEmpty())
            detailTextLabel()->setTextColor(themeColor(m_detailColorName));
        if (!m_backgroundColorName.isEmpty())
            setBackgroundColor(themeColor(m_backgroundColorName));
    }

private:
    QString m_titleColorName;
    QString m_detailColorName;
    QString m_backgroundColorName;
};

} // namespace pelio
