/*
 * Shows the fonts in a sheet and lets the reader pick one that is on the device. The table asks
 * this controller for its rows, which are filled from a copy of the resource manager's list,
 * refreshed whenever the sheet is about to appear. A tap goes to choose, which offers the font to
 * the owner's callback before it is saved and marked.
 */
#include "Reader/Fonts/EKOFontsListViewController.h"

#include "Reader/Controls/EKOImageView.h"
#include "Reader/Controls/EKOTableView.h"
#include "Reader/Controls/PanelParts.h"
#include "Reader/Fonts/EKOFontsListTableViewCell.h"
#include "Reader/Fonts/EKOReaderReourcesManager.h"

namespace pelio {
namespace {

constexpr double kHeight = 310;
constexpr double kRowHeight = 54;

EKOReaderReourcesManager& resources() {
    return EKOReaderReourcesManager::sharedInstance();
}

} // namespace

EKOFontsListViewController::EKOFontsListViewController(const EKOThemeManager& theme, FontChanged didFontChanged)
    : SheetViewController("fonts", kHeight), m_theme(theme), m_didFontChanged(std::move(didFontChanged)),
      m_fontsList(resources().fontList()), m_currentFontFileName(resources().currentFont().fontFileName) {
    auto* table = sheet()->add<EKOTableView>(theme, ObserveMode::Night, sheet()->bounds());
    table->setThemeClassKey("EKOFontsTableView");
    table->setBackgroundColorName("Background");
    table->setSeparatorColor(Qt::transparent); // the rows draw their own
    table->setContentInset({0, 15, 0, 15});
    table->setRowHeight(kRowHeight);
    table->setSource(this);
    connect(table, &TableView::didSelect, this, [this](IndexPath path) { choose(m_fontsList.at(path.row)); });
    m_table = table;

    auto* cover = sheet()->add<EKOImageView>(theme, ObserveMode::Night, QRectF(0, 0, sheet()->width(), 50));
    cover->setName("fonts.cover");
    cover->updateImageName("rd_fontlist_topcover");
    // The fade keeps its 30-point ends and spreads its middle over the width of the screen.
    cover->setResizeEdgeInset(QMarginsF(30, 0, 30, 0));
    PanelParts(*sheet(), theme).addShadow(-PanelParts::kShadowHeight, PanelParts::ShadowSide::Above);
}

void EKOFontsListViewController::viewWillAppear(bool animated) {
    SheetViewController::viewWillAppear(animated);
    // The list is read again whatever the outcome reported. Copy and table change together, so
    // that row indexes keep matching the list.
    resources().updateFontListWithCompletionBlock(this, [this](bool) {
        m_fontsList = resources().fontList();
        m_table->reloadData();
    });
}

TableViewCell* EKOFontsListViewController::cellForRow(TableView& table, IndexPath path) {
    const EKOFontItem& font = m_fontsList.at(path.row);
    auto* cell = table.dequeue<EKOFontsListTableViewCell>(m_theme);
    // A dequeued cell may have shown another font, so the mark and the line are set both ways for
    // each row. In a list of five, row 4 is the last and hides its line.
    cell->updateCellData(font);
    cell->setIsCurrentFont(font.fontFileName == m_currentFontFileName);
    cell->setShouldHideSepratorLine(path.row == m_fontsList.size() - 1);
    return cell;
}

// Taken by value, so the font stays valid even if the list is replaced while the callback runs.
void EKOFontsListViewController::choose(EKOFontItem font) {
    // The order matters: the callback is asked only about a font that is present and not yet
    // current, and its refusal leaves the saved choice and the mark as they were.
    if (!font.isOffline() || font.fontFileName == m_currentFontFileName || !m_didFontChanged(font))
        return;
    resources().changeCurrentFont(font);
    m_currentFontFileName = font.fontFileName;
    m_table->reloadData();
}

} // namespace pelio
