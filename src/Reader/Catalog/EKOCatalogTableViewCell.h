#pragma once

#include "Reader/Controls/EKOTableViewCell.h"

namespace pelio {

struct EKOCatalogItem;

// One entry of the reader's catalogue.
class EKOCatalogTableViewCell : public EKOTableViewCell {
public:
    explicit EKOCatalogTableViewCell(const EKOThemeManager& theme);

    void showItem(const EKOCatalogItem& item, bool hidesLock);
    void setCurrent(bool isCurrent);

    void updateStyle() override;

private:
    Label* m_titleLabel;
    ImageView* m_lockImage;
    bool m_isDownloaded = true;
    bool m_isCurrent = false;
};

} // namespace pelio
