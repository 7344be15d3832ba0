#pragma once

#include "Modules/Purchase/View/PLVBuyDisplayMode.h"
#include "Platform/Ui/TableViewCell.h"

#include <optional>

namespace pelio {

// Which panel a row was last configured for.
enum class buyReleatedCellType { batchBuy = 0, monthBuy = 1 };

// The base of the purchase panels' rows: built in code with the panel's colour table, at the screen's width.
class PLVBuyBaseCell : public TableViewCell {
public:
    explicit PLVBuyBaseCell(DisplayModePtr displayMode);

    std::optional<buyReleatedCellType> cellType;
    double sepLineWidth() const { return m_sepLineWidth; }
    const DisplayModePtr& displayMode() const { return m_displayMode; }
    void setDisplayMode(DisplayModePtr mode) { m_displayMode = std::move(mode); }

protected:
    QColor color(const QString& key, double alpha = 1) const { return m_displayMode->getColor(key, alpha); }
    // The picture that the table names for a key, or a null image when it names none.
    QImage pictureFor(const QString& key) const;
    // The outline that marks and tags take by night: half a point on dense screens.
    double markBorderWidth() const { return m_sepLineWidth; }

private:
    DisplayModePtr m_displayMode;
    double m_sepLineWidth;
};

} // namespace pelio
