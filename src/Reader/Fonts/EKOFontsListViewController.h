#pragma once

#include "Platform/Ui/TableView.h"
#include "Reader/Fonts/EKOFontItem.h"
#include "Reader/Settings/SheetViewController.h"

namespace pelio {

class EKOThemeManager;

// The font list: the built-in font and those that can be downloaded. A tap on one that is on the device chooses it.
class EKOFontsListViewController : public SheetViewController, private TableSource {
public:
    // Answers whether the font could be applied; if not, the earlier choice stays.
    using FontChanged = std::function<bool(const EKOFontItem&)>;

    EKOFontsListViewController(const EKOThemeManager& theme, FontChanged didFontChanged);

protected:
    void viewWillAppear(bool animated) override;

private:
    int rowCount(TableView&, int) override { return static_cast<int>(m_fontsList.size()); }
    TableViewCell* cellForRow(TableView& table, IndexPath path) override;

    void choose(EKOFontItem font);

    const EKOThemeManager& m_theme;
    FontChanged m_didFontChanged;
    QList<EKOFontItem> m_fontsList;
    QString m_currentFontFileName;
    TableView* m_table;
};

} // namespace pelio
