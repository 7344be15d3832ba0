/*
 * Shows one catalogue entry as a title and a lock. showItem() sets the content and frames, then
 * picks a type; updateViewType() stores that type and calls updateStyle(), which takes the colours
 * and the lock image from the theme.
 */
#include "Reader/Catalog/EKOCatalogTableViewCell.h"

#include "Content/ReaderData/ReaderRecords.h"
#include "Platform/Ui/ImageView.h"
#include "Reader/Catalog/CatalogRow.h"

namespace pelio {

EKOCatalogTableViewCell::EKOCatalogTableViewCell(const EKOThemeManager& theme)
    : EKOTableViewCell(theme, ObserveMode::Night), m_titleLabel(contentView()->add<Label>()),
      m_lockImage(contentView()->add<ImageView>()) {
    CatalogRow::styleTitle(*m_titleLabel);
    m_lockImage->setName("catalog.lock");
    setBackgroundColorName("bgColor");
}

void EKOCatalogTableViewCell::showItem(const EKOCatalogItem& item, bool hidesLock, bool isCurrent) {
    m_isDownloaded = item.isDownloaded;
    m_titleLabel->setText(item.displayName);
    // The reader's list has no pressed look, so its titles may take the whole height of the row.
    const QRectF title = CatalogRow::titleFrame(width(), item.level);
    m_titleLabel->setFrame({title.x(), 0, title.width(), CatalogRow::kHeight});
    m_lockImage->setFrame(CatalogRow::lockFrame(width()));
    // The lock needs all three: the item must be paid for, is not downloaded, and the caller does
    // not hide locks.
    m_lockImage->setHidden(!item.shouldUserPay || item.isDownloaded || hidesLock);
    // Current wins over the download state, so a downloaded entry that is being read gets the
    // highlight colour.
    updateViewType(isCurrent ? Type::Current : item.isDownloaded ? Type::Downloaded : Type::NotDownloaded);
}

void EKOCatalogTableViewCell::updateViewType(Type type) {
    m_cellType = type;
    updateStyle();
}

void EKOCatalogTableViewCell::updateStyle() {
    EKOTableViewCell::updateStyle();
    // Indexed by the value of Type: Current is 2 and picks "textColorHighlight".
    static constexpr const char* kTitleColors[] = {"textColor", "textColorNeedPurchase", "textColorHighlight"};
    m_titleLabel->setTextColor(themeColor(kTitleColors[static_cast<int>(m_cellType)]));
    m_titleLabel->setBackgroundColor(themeColor("bgColor"));
    m_lockImage->setImage(themeImage("rd_catalog_to_buy"));
}

} // namespace pelio
