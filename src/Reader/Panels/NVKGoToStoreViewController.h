#pragma once

#include "Platform/Ui/ViewController.h"
#include "Reader/Panels/NVKGotoStoreView.h"

namespace pelio {

// Carries the go-to-store panel over the page. The panel starts just below the screen, for its host to slide in.
class NVKGoToStoreViewController : public ViewController {
public:
    NVKGoToStoreViewController(const EKOThemeManager& theme, std::function<void(GotoStoreChoice)> chosen);

    NVKGotoStoreView* gotoStoreView() const { return m_gotoStoreView; }
    ImageView* getBookCoverImageView() const { return m_gotoStoreView->bookCover(); }

private:
    NVKGotoStoreView* m_gotoStoreView;
};

} // namespace pelio
