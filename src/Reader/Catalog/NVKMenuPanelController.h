#pragma once

#include "Platform/System/Clock.h"
#include "Platform/Ui/ViewController.h"
#include "Reader/Catalog/NVKCatalogTableViewController.h"

namespace pelio {

class NVKBookDownloadButton;
class EKOButton;
class EKOLabel;
class EKOThemeManager;
class PLVBookProgressHUD;

// The catalogue panel: a card with the book's name, its catalogue and its download button, beside a strip that dims
// the page. It fetches a catalogue that is not stored yet.
class NVKMenuPanelController : public ViewController {
public:
    struct Actions {
        std::function<void()> backButtonClick; // the panel asks to be closed
        std::function<void(qint64 catalogIndex)> catalogSelected;
    };

    NVKMenuPanelController(const EKOThemeManager& theme, Actions actions);

    // The host slides the card, and clears the mask when it closes the panel. The panel fades the mask in itself.
    View* bgView() const { return m_card; }
    View* sideMaskView() const { return m_mask; }

    // Downloads the whole book after a purchase. The panel need not be showing.
    void downloadBuyWifiAutoDownload();

protected:
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void addHeader();
    void addList();
    void addRetryView();
    void addGestures();

    void followOpenBook();
    void refresh();
    void updateDownloadButtonAndLabel();
    void setOrder(bool ascending);
    void orderClick();
    using EdgeStatus = NVKCatalogTableViewController::EdgeStatus;
    void fadeShadow(View* shadow, EdgeStatus status);
    void close();

    void doRetryLoadCatalog(std::function<void(bool)> followUp = {});
    void retryLoadCatalog();
    void showLoadingView();
    void showRetryView();
    void hideRetryView();

    const EKOThemeManager& m_theme;
    Actions m_actions;
    View* m_mask;
    View* m_card;
    EKOLabel* m_titleLabel = nullptr;
    EKOLabel* m_descriptionLabel = nullptr;
    EKOButton* m_orderButton = nullptr;
    NVKCatalogTableViewController* m_list = nullptr;
    View* m_topShadow = nullptr;
    View* m_bottomShadow = nullptr;
    NVKBookDownloadButton* m_downloadButton = nullptr;
    View* m_retryView = nullptr;
    PLVBookProgressHUD* m_hud;
    Timer m_maskFade;
    Timer m_retryStep;
};

} // namespace pelio
