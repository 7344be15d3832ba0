/*
 * Stacks the background, two hidden edge tips and the current page turner, in that order, so the
 * turner's view covers the tips. The data source is kept here and handed to whichever turner is in
 * place, so source and turner may be set in either order.
 */
#include "Reader/Pages/EKOReadViewController.h"

#include "Platform/System/Queues.h"
#include "Reader/Controls/EKOImageView.h"

namespace pelio {
namespace {

constexpr QSizeF kTipSize(22, 140);
constexpr double kTipMargin = 12;

View* addTip(View& host, const EKOThemeManager& theme, double x, const QString& imageName) {
    // Centred vertically: on a screen 844 points high the tip starts at 352.
    const QPointF origin(x, (screenHeight() - kTipSize.height()) / 2);
    auto* tip = host.add<EKOImageView>(theme, ObserveMode::Darken, QRectF(origin, kTipSize));
    tip->setName(imageName);
    tip->updateImageName(imageName);
    tip->setHidden(true);
    return tip;
}

} // namespace

EKOReadViewController::EKOReadViewController(const EKOThemeManager& theme, View* background) {
    view()->addSubview(background);
    m_firstPageTip = addTip(*view(), theme, kTipMargin, "rd_firstpage_tip");
    m_lastPageTip = addTip(*view(), theme, screenWidth() - kTipMargin - kTipSize.width(), "rd_lastpage_tip");
}

EKOReadViewController::~EKOReadViewController() {
    if (m_pageViewController)
        m_pageViewController->setDataSource(nullptr);
}

void EKOReadViewController::setPageViewController(PageViewController* turner) {
    if (m_pageViewController) {
        // The old turner loses its source before it leaves, so that it cannot ask for pages while
        // the new one takes over.
        m_pageViewController->setDataSource(nullptr);
        m_pageViewController->removeFromParent();
    }

    m_pageViewController = turner;
    if (turner) {
        addChild(turner);
        view()->addSubview(turner->view());
        turner->setDataSource(m_pageDataSource);
    }
}

void EKOReadViewController::setPageDataSource(PageViewControllerDataSource* source) {
    m_pageDataSource = source;
    if (m_pageViewController)
        m_pageViewController->setDataSource(source);
}

void EKOReadViewController::setTipViewShowOption(EdgeTips tips) {
    if (tips == m_option)
        return;
    // Recorded at once although the views change through onMain, so a repeated request is dropped
    // even before the first has been carried out.
    m_option = tips;
    onMain(this, [this, tips] {
        m_firstPageTip->setHidden(!tips.testFlag(EdgeTip::FirstPage));
        m_lastPageTip->setHidden(!tips.testFlag(EdgeTip::LastPage));
    });
}

} // namespace pelio
