/*
 * Creates the partner recharge page as a child of a slide-up panel, puts it into its reader form
 * and lays it out below the panel's title bar. The back button and a tap beside the panel both end
 * in `close()`, which asks the page to finish; the page then reports to the delegate itself.
 */
#include "Modules/Partner/Recharge/PLVMiguRechargeContainerViewController.h"

#include "Modules/Partner/PLVMiguDataManager.h"
#include "Modules/Partner/Recharge/PLVMiguRechargeViewController.h"
#include "Modules/WebPage/PLVBookCoverTitleView.h"

namespace pelio {

void PLVMiguRechargeContainerViewController::initBaseVars() {
    if (!m_miguRechargeVC) {
        m_miguRechargeVC = new PLVMiguRechargeViewController;
        m_miguRechargeVC->setParent(this);
    }
    setContentHeight(PLVMiguRechargeViewController::getMinHeight());
}

void PLVMiguRechargeContainerViewController::initContentView() {
    PLVSlidePanelBaseViewController::initContentView();
    PLVMiguRechargeViewController* page = m_miguRechargeVC;
    // These settings come before `view()`, since the page chooses its layout and its way of
    // finishing by the reader flag.
    page->setIsAddJS(false);
    page->setIsReadMoudle(true);
    page->setDelegate(m_delegate);
    // The panel's own title bar stands for the page's.
    if (PLVBookCoverTitleView* title = page->commonTitleView())
        title->setHidden(true);

    View* pageView = page->view();
    pageView->setName("migu.recharge.panel");
    // The frame must be set before `matchReadModuleTitleHeight()`, which sizes the web page from
    // the view's width and height.
    pageView->setFrame(contentView()->bounds());
    page->reloadWebview();
    page->matchReadModuleTitleHeight();
    // Under the panel's own title bar, whose back button closes the page.
    contentView()->insertSubview(pageView, 0);
    addChild(page);
}

void PLVMiguRechargeContainerViewController::reloadWebview() {
    if (m_miguRechargeVC && isViewLoaded())
        m_miguRechargeVC->reloadWebview();
}

void PLVMiguRechargeContainerViewController::backButtonClickAction() {
    close();
}

void PLVMiguRechargeContainerViewController::spaceSingleTouchAction() {
    close();
}

void PLVMiguRechargeContainerViewController::close() {
    PLVMiguDataManager::sharedInstace().clearMiguDomainCookie();
    if (m_miguRechargeVC)
        m_miguRechargeVC->popViewController();
}

} // namespace pelio
