#pragma once

#include <QImage>
#include <QObject>

namespace pelio {

enum class PanelAnimation { None = 0, Showing = 1, Hiding = 2 };

// What the reading screen asks of the overlay and the panels that lie over the page. The default bodies are a reader
// without a menu.
class ReaderMenu : public QObject {
public:
    PanelAnimation panelAnimating() const { return m_panelAnimating; }
    void setPanelAnimating(PanelAnimation animation) { m_panelAnimating = animation; }

    // The options are the overlay's parts to leave out. False when it was not shown.
    virtual bool showAuxiliaryViewController(unsigned /*options*/ = 0) { return false; }
    // The top panel alone, without any checks.
    virtual void showAuxiliaryViewControllerEx() {}
    virtual void showAuxiliaryViewControllerForLastPageRecommend() {}
    // Hides the first of the overlay and the panels that is shown. False when none is.
    virtual bool hideAuxiliaryVCAndAllSubViews() { return false; }
    // The catalogue.
    virtual bool hideMenuViewController() { return false; }
    // Removes everything at once.
    virtual void quickHideSubVCs() {}

    virtual void showProgressViewWithChapterTitle(const QString& /*title*/, double /*percent*/) {}
    virtual void setProgressSliderValue(double /*share*/) {}
    virtual void progressChapterReturnButtonEnabled(bool /*enabled*/) {}

    // Opens a picture of the book from where it lies on the page.
    virtual void showImageBrowser(const QImage& /*picture*/, const QRectF& /*frame*/) {}

    // Downloads the whole book after a purchase, as the catalogue's button would.
    virtual void downloadBuyWifiAutoDownload() {}

private:
    PanelAnimation m_panelAnimating = PanelAnimation::None;
};

} // namespace pelio
