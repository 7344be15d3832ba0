/*
 * Declares a catalogue row that keeps its download state apart from its type, because Current does
 * not tell whether the entry is downloaded.
 */
#pragma once

#include "Reader/Controls/EKOTableViewCell.h"

namespace pelio {

struct EKOCatalogItem;

// One entry of the reader's catalogue.
class EKOCatalogTableViewCell : public EKOTableViewCell {
public:
    // The values index the title colours in updateStyle(), so both must change together.
    enum class Type { Downloaded = 0, NotDownloaded = 1, Current = 2 };

    explicit EKOCatalogTableViewCell(const EKOThemeManager& theme);

    void showItem(const EKOCatalogItem& item, bool hidesLock, bool isCurrent);
    // Restyles at once.
    void updateViewType(Type type);
    Type cellType() const { return m_cellType; }
    bool isDownloaded() const { return m_isDownloaded; }

    void updateStyle() override;

private:
    Label* m_titleLabel;
    ImageView* m_lockImage;
    Type m_cellType = Type::Downloaded;
    bool m_isDownloaded = true;
};

} // namespace pelio
