#pragma once

#include "Reader/Menu/NVKAuxiliaryViewControllerDelegate.h"
#include "Reader/Menu/SlidingPanel.h"
#include "Reader/Root/ReaderMenu.h"

namespace pelio {

class NVKAuxiliaryViewController;
class NVKMoreSettingsViewController;
class NVKRootViewController;
struct EKOFontItem;
enum class GotoStoreChoice;

// The reader's menu: shows the overlay and, in its place, one panel at a time, and carries out what their buttons ask.
class ReaderPanels : public ReaderMenu, private NVKAuxiliaryViewControllerDelegate {
public:
    explicit ReaderPanels(NVKRootViewController& reader);

    bool showAuxiliaryViewController(unsigned options) override;
    void showAuxiliaryViewControllerEx() override;
    void showAuxiliaryViewControllerForLastPageRecommend() override;
    bool hideAuxiliaryVCAndAllSubViews() override;
    bool hideMenuViewController() override { return hidePanel(m_catalog); }
    void quickHideSubVCs() override;

    void showProgressViewWithChapterTitle(const QString& title, double percent) override;
    void setProgressSliderValue(double share) override;
    void progressChapterReturnButtonEnabled(bool enabled) override;

    void showImageBrowser(const QImage& picture, const QRectF& frame) override;
    void downloadBuyWifiAutoDownload() override;

private:
    void performActionForGobackButton() override;
    void performActionForRightTopButton() override;
    void performActionForCatalogButton() override { replaceOverlayWith(m_catalog); }
    void performActionForSettingButton() override { replaceOverlayWith(m_settings); }
    void performActionForBrightnessButton() override { replaceOverlayWith(m_brightness); }
    void performActionForMoreButton() override;
    void performActionForLastChapterButton() override;
    void performActionForNextChapterButton() override;
    void performActionForprogressChapterReturnButton() override;
    void performActionForReadingProgressSliderTouchDown() override;
    void performActionForReadingProgressSliderChanged(double value) override;
    void performActionForReadingProgressSliderTouchUpInside() override;
    void performActionForReadingProgressSliderTouchOutside() override;

    NVKAuxiliaryViewController& overlay();
    SlidingPanel::Content makeSettings();
    SlidingPanel::Content makeBrightness();
    SlidingPanel::Content makeGotoStore();
    SlidingPanel::Content makeColors();
    SlidingPanel::Content makeFonts();
    SlidingPanel::Content makeCatalog();
    // In the order in which they are asked to hide.
    QList<SlidingPanel*> panels();

    // Notes the animation, and gives the completion that ends it.
    std::function<void()> begin(PanelAnimation animation);
    void showOverlay(unsigned options);
    bool hideAuxiliaryViewController(unsigned options);
    void replaceOverlayWith(SlidingPanel& panel);
    void replaceSettingsWith(SlidingPanel& panel);
    bool hidePanel(SlidingPanel& panel);

    void gotoStoreChosen(GotoStoreChoice choice);
    void setFontSize(int size);
    bool didFontChanged(const EKOFontItem& font);

    NVKRootViewController& m_reader;
    NVKAuxiliaryViewController* m_overlay = nullptr;
    SlidingPanel m_settings;
    SlidingPanel m_brightness;
    SlidingPanel m_gotoStore;
    SlidingPanel m_colors;
    SlidingPanel m_fonts;
    SlidingPanel m_catalog;
    QPointer<View> m_imageBrowser;
    // Made on first use and kept by the reader, so that each visit finds the screen as it was left.
    QPointer<NVKMoreSettingsViewController> m_moreSettings;
};

} // namespace pelio
