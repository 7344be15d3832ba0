/*
 * Keeps one menu overlay and six sliding panels for the reader, and turns their buttons into calls
 * on the reader, its chapter navigator or its typography. The overlay and each panel's controller
 * are made when first needed and then kept. A bottom-bar button normally swaps the overlay for a
 * panel: the panel is attached off screen, the overlay slides out, and only then does the panel
 * slide in. Every slide started here passes through `begin`, or shares the completion of one that
 * did, so that the reader knows whether the menu is moving. Hiding asks the overlay first and then
 * the panels, and stops at the first that was presented.
 */
#include "Reader/Menu/ReaderPanels.h"

#include "CommonLibs/Statistics/Statistics.h"
#include "Content/ReaderData/EKODataManager.h"
#include "Platform/Ui/NavigationController.h"
#include "Reader/Catalog/NVKMenuPanelController.h"
#include "Reader/Fonts/EKOFontsListViewController.h"
#include "Reader/Menu/MenuPorts.h"
#include "Reader/Menu/NVKAuxiliaryBottomPanelView.h"
#include "Reader/Menu/NVKAuxiliaryProgressView.h"
#include "Reader/Menu/NVKAuxiliaryViewController.h"
#include "Reader/Menu/ZBImageBrowserView.h"
#include "Reader/Panels/NVKGoToStoreViewController.h"
#include "Reader/Root/ChapterNavigator.h"
#include "Reader/Root/NVKRootViewController.h"
#include "Reader/Root/ReaderTypography.h"
#include "Reader/Settings/NVKBrightnessPanelViewController.h"
#include "Reader/Settings/NVKMoreColorsViewController.h"
#include "Reader/Settings/NVKMoreSettingsViewController.h"
#include "Reader/Settings/NVKSettingPanelViewController.h"
#include "Shared/Navigator.h"

namespace pelio {
namespace {

using Edge = SlidingPanel::Edge;

constexpr Duration kQuickSlide = 200ms;
constexpr Duration kTallSlide = 280ms;
constexpr Duration kCatalogSlide = 300ms;

constexpr int kGotoShelfEvent = 30007;
constexpr int kBackEvent = 30008;
constexpr int kGotoBookEvent = 30010;
constexpr int kMoreEvent = 30011;
constexpr int kCancelEvent = 30012;

EKODataManager& hub() {
    return EKODataManager::sharedInstance();
}

} // namespace

// The lambdas are only stored here. Each runs once, when its panel's `content` is first asked for,
// so building the menu makes no controllers. They capture `this`, so the object has to stay where
// it was built.
ReaderPanels::ReaderPanels(NVKRootViewController& reader)
    : m_reader(reader), m_settings(reader, Edge::Bottom, kTallSlide, kQuickSlide, [this] { return makeSettings(); }),
      m_brightness(reader, Edge::Bottom, kQuickSlide, kQuickSlide, [this] { return makeBrightness(); }),
      m_gotoStore(reader, Edge::Bottom, kQuickSlide, kQuickSlide, [this] { return makeGotoStore(); }),
      m_colors(reader, Edge::Bottom, kTallSlide, kQuickSlide, [this] { return makeColors(); }),
      m_fonts(reader, Edge::Bottom, kTallSlide, kQuickSlide, [this] { return makeFonts(); }),
      m_catalog(reader, Edge::Left, kCatalogSlide, kCatalogSlide, [this] { return makeCatalog(); }) {}

// --- Making the overlay and the panels ---

NVKAuxiliaryViewController& ReaderPanels::overlay() {
    // The overlay becomes a child of the reader once and is reused for each later showing. It
    // reports its buttons to this object, which is its delegate.
    if (!m_overlay) {
        m_overlay = new NVKAuxiliaryViewController(m_reader.getThemeManager(), *this);
        m_reader.addChild(m_overlay);
    }
    return *m_overlay;
}

SlidingPanel::Content ReaderPanels::makeSettings() {
    const NVKSettingPanelViewController::Actions actions{
        .fontSizeChanged = [this](int size) { setFontSize(size); },
        .moreThemesButtonClick = [this] { replaceSettingsWith(m_colors); },
        .fontsSettingButtonClick = [this] { replaceSettingsWith(m_fonts); },
    };
    auto* settings = new NVKSettingPanelViewController(m_reader.getThemeManager(), actions);
    return {settings, settings->sheet()};
}

SlidingPanel::Content ReaderPanels::makeBrightness() {
    auto* brightness = new NVKBrightnessPanelViewController(m_reader.getThemeManager());
    return {brightness, brightness->sheet()};
}

SlidingPanel::Content ReaderPanels::makeGotoStore() {
    auto* gotoStore = new NVKGoToStoreViewController(m_reader.getThemeManager(),
                                                     [this](GotoStoreChoice choice) { gotoStoreChosen(choice); });
    return {gotoStore, gotoStore->gotoStoreView()};
}

SlidingPanel::Content ReaderPanels::makeColors() {
    auto* colors = new NVKMoreColorsViewController(m_reader.getThemeManager());
    return {colors, colors->sheet()};
}

SlidingPanel::Content ReaderPanels::makeFonts() {
    // The list gets the result of `didFontChanged` back, so it can tell a font that was taken from
    // one that was refused.
    auto* fonts = new EKOFontsListViewController(m_reader.getThemeManager(),
                                                 [this](const EKOFontItem& font) { return didFontChanged(font); });
    return {fonts, fonts->sheet()};
}

SlidingPanel::Content ReaderPanels::makeCatalog() {
    const NVKMenuPanelController::Actions actions{
        .backButtonClick = [this] { hideMenuViewController(); },
        .catalogSelected = [this](qint64 index) { m_reader.chapterNavigator().catalogSelected(index); },
    };
    auto* catalog = new NVKMenuPanelController(m_reader.getThemeManager(), actions);
    // The catalog is the one panel here with a mask as its third part. `SlidingPanel::place`
    // clears that mask whenever the sheet is put off screen.
    return {catalog, catalog->bgView(), catalog->sideMaskView()};
}

QList<SlidingPanel*> ReaderPanels::panels() {
    return {&m_settings, &m_brightness, &m_gotoStore, &m_colors, &m_fonts, &m_catalog};
}

// --- Showing and hiding ---

std::function<void()> ReaderPanels::begin(PanelAnimation animation) {
    // The state returns to `None` only when the returned completion runs. A slide that replaces
    // another drops the earlier completion, so the newer one ends the state; a slide that is
    // cancelled outright needs the state reset by hand, as in `quickHideSubVCs`.
    setPanelAnimating(animation);
    return [this] { setPanelAnimating(PanelAnimation::None); };
}

bool ReaderPanels::showAuxiliaryViewController(unsigned options) {
    // False means that nothing was started: either the overlay is already up, or the purchases
    // port does not allow the menu to come up now. `showAuxiliaryViewControllerEx` asks neither
    // question.
    if (overlay().isPresented() || !port<MenuPurchases>().canDoAutoShow())
        return false;
    showOverlay(options);
    return true;
}

void ReaderPanels::showAuxiliaryViewControllerEx() {
    showOverlay(NVKAuxiliaryViewController::kTopPanelOnly);
}

void ReaderPanels::showAuxiliaryViewControllerForLastPageRecommend() {
    // An overlay that is already up only loses its other parts, because the option leaves the top
    // panel out of the hide. Otherwise an open panel is sent away first and the top panel is shown
    // alone, provided `showAuxiliaryViewController` allows it.
    if (hideAuxiliaryViewController(NVKAuxiliaryViewController::kWithoutTopPanel))
        return;
    hideAuxiliaryVCAndAllSubViews();
    showAuxiliaryViewController(NVKAuxiliaryViewController::kTopPanelOnly);
}

void ReaderPanels::showOverlay(unsigned options) {
    m_reader.setHiddenStautsBar(false);
    // The view has to be in a superview before the slide, since the overlay counts as presented
    // only there.
    m_reader.view()->addSubview(overlay().view());
    overlay().showAnimated(options, begin(PanelAnimation::Showing));
}

bool ReaderPanels::hideAuxiliaryViewController(unsigned options) {
    if (!m_overlay || !m_overlay->isPresented())
        return false;
    // The status bar goes only when every part goes. With `kWithoutTopPanel` the options are 1, so
    // the bar stays visible along with the top panel.
    m_reader.setHiddenStautsBar(options == 0);
    m_overlay->hideAnimated(options, begin(PanelAnimation::Hiding));
    return true;
}

bool ReaderPanels::hideAuxiliaryVCAndAllSubViews() {
    // Both `||` and `any_of` stop at the first success, so one call hides either the overlay or
    // one panel, never both. False tells the caller that nothing was there to hide.
    return hideAuxiliaryViewController(0) ||
           std::ranges::any_of(panels(), [this](SlidingPanel* panel) { return hidePanel(*panel); });
}

void ReaderPanels::replaceOverlayWith(SlidingPanel& panel) {
    // One completion covers both slides: the state stays `Showing` while the overlay leaves and
    // the panel enters, and ends in `panelIn`.
    const auto done = begin(PanelAnimation::Showing);
    m_reader.setHiddenStautsBar(true);
    // Attaching before the overlay leaves makes the panel count as presented from the start, so a
    // hide that arrives between the two slides finds it. `slideIn` then does nothing and drops
    // `panelIn`, and `hidePanel` does the tidying instead.
    panel.attach();
    // The overlay's view stays in place until the panel has come in.
    const auto panelIn = [this, done] {
        m_overlay->removeIfHidden();
        done();
    };
    overlay().hideAnimated(
        0, [&panel, panelIn] { panel.slideIn(panelIn); }, NVKAuxiliaryViewController::ViewAfterHide::Kept);
}

void ReaderPanels::replaceSettingsWith(SlidingPanel& panel) {
    panel.attach();
    // The settings leave over the 280 ms that the colors and fonts panels take to come in, not
    // their usual 200 ms, so both moves end together. Their own completion is empty, because the
    // incoming panel ends the animation state.
    m_settings.slideOut({}, kTallSlide);
    panel.slideIn(begin(PanelAnimation::Showing));
}

bool ReaderPanels::hidePanel(SlidingPanel& panel) {
    // A panel already on its way out counts as not presented, so a second request returns false
    // and leaves the running slide and its completion alone.
    if (!panel.isPresented())
        return false;
    m_reader.setHiddenStautsBar(true);
    // A panel sent back before it was in has left the overlay's view behind.
    panel.slideOut([this, done = begin(PanelAnimation::Hiding)] {
        if (m_overlay)
            m_overlay->removeIfHidden();
        done();
    });
    return true;
}

void ReaderPanels::quickHideSubVCs() {
    if (m_overlay)
        m_overlay->removeAtOnce();
    for (SlidingPanel* panel : panels())
        panel->removeAtOnce();
    if (m_imageBrowser)
        m_imageBrowser->discard();
    // Removing the overlay and panels at once cancels their slides, and the completions that would
    // have ended the animation state go with them.
    setPanelAnimating(PanelAnimation::None);
    port<MenuPurchases>().hideAllViews();
}

void ReaderPanels::showImageBrowser(const QImage& picture, const QRectF& frame) {
    // An empty picture or frame would only give a browser that builds nothing, so none is added
    // and the earlier pointer is kept.
    if (!picture.isNull() && !frame.isEmpty())
        m_imageBrowser = m_reader.view()->add<ZBImageBrowserView>(picture, frame);
}

// --- Moving through the book ---

void ReaderPanels::performActionForLastChapterButton() {
    m_reader.chapterNavigator().performActionForLastChapterButton();
}

void ReaderPanels::performActionForNextChapterButton() {
    m_reader.chapterNavigator().performActionForNextChapterButton();
}

void ReaderPanels::performActionForprogressChapterReturnButton() {
    m_reader.chapterNavigator().performActionForprogressChapterReturnButton();
}

void ReaderPanels::performActionForReadingProgressSliderTouchDown() {
    m_reader.chapterNavigator().performActionForReadingProgressSliderTouchDown();
}

void ReaderPanels::performActionForReadingProgressSliderChanged(double value) {
    m_reader.chapterNavigator().performActionForReadingProgressSliderChanged(value);
}

void ReaderPanels::performActionForReadingProgressSliderTouchUpInside() {
    m_reader.chapterNavigator().readingProgressSliderEnd();
}

void ReaderPanels::performActionForReadingProgressSliderTouchOutside() {
    // Lifting the finger beside the slider ends the drag just as lifting it on the slider does;
    // the chosen position is not treated as cancelled.
    m_reader.chapterNavigator().readingProgressSliderEnd();
}

void ReaderPanels::showProgressViewWithChapterTitle(const QString& title, double percent) {
    // `overlay()` makes the overlay if need be, so a title or slider value set before the menu was
    // ever opened still reaches its view.
    overlay().progressView().showProgressViewWithChapterTitle(title, percent);
}

void ReaderPanels::setProgressSliderValue(double share) {
    overlay().bottomView().setProgressBarValue(share);
}

void ReaderPanels::progressChapterReturnButtonEnabled(bool enabled) {
    overlay().progressView().progressChapterReturnButtonEnabled(enabled);
}

// --- Leaving the page ---

void ReaderPanels::performActionForGobackButton() {
    reportClick(kBackEvent, Stat::Click_Reader_NaviBack, Stat::PageView_Reader);
    m_reader.goBack();
}

void ReaderPanels::performActionForRightTopButton() {
    reportClick(kMoreEvent, Stat::Click_Reader_NaviMore, Stat::PageView_Reader);

    const EKOBookItem& book = *hub().readingBook;
    // Asking for the content makes the controller on first use, so cover and titles can be filled
    // in before the panel is seen. As the panel is kept, they are set again at each opening. The
    // cast holds because `makeGotoStore` is what supplies this panel's controller.
    auto* panel = static_cast<NVKGoToStoreViewController*>(m_gotoStore.content().controller);
    hub().setCoverImageForImageView(panel->getBookCoverImageView());
    panel->gotoStoreView()->updateBookName(book.bookName, book.bookAuthor, book.hasOptionSet(EKOBookOption::LocalFile));
    replaceOverlayWith(m_gotoStore);
}

void ReaderPanels::gotoStoreChosen(GotoStoreChoice choice) {
    switch (choice) {
    case GotoStoreChoice::Cancel:
        reportClick(kCancelEvent, Stat::Click_Reader_GotoViewCancel, Stat::PageView_Reader);
        // The order matters for the status bar: `hidePanel` hides it, and showing the top panel on
        // the recommendation page brings it back.
        hidePanel(m_gotoStore);
        if (m_reader.isLastChapterRecommendPage())
            showAuxiliaryViewControllerForLastPageRecommend();
        break;
    case GotoStoreChoice::BookShelf:
        reportClick(kGotoShelfEvent, Stat::Click_Reader_GotoShelf, Stat::PageView_Reader);
        m_reader.goToBookShelf();
        break;
    case GotoStoreChoice::BookStore:
        reportClick(kGotoBookEvent, Stat::Click_Reader_GotoBookStore, Stat::PageView_Reader);
        // A local book, or one without an ID, has no cover page to go to: the click is reported
        // and the panel stays open.
        if (const BookItemPtr book = hub().readingBook;
            book && !book->hasOptionSet(EKOBookOption::LocalFile) && !book->bookID.isEmpty())
            port<Navigator>().GotoBookCoverWithBid(book->bookID, false);
        break;
    }
}

void ReaderPanels::performActionForMoreButton() {
    m_reader.setHiddenStautsBar(true);
    // The menu is cleared without animation before the screen is pushed, and also when there is no
    // navigation controller to push it on.
    quickHideSubVCs();
    NavigationController* navigation = m_reader.navigationController();
    if (!navigation)
        return;
    if (!m_moreSettings) {
        m_moreSettings =
            new NVKMoreSettingsViewController(m_reader.getThemeManager(), [this] { m_reader.refreshView(false); });
        // A parent keeps it through the pops.
        m_moreSettings->setParent(&m_reader);
    }
    navigation->pushViewController(m_moreSettings);
}

// --- What the panels ask for ---

void ReaderPanels::setFontSize(int size) {
    ReaderTypography::setFontSize(size);
    m_reader.refreshView(true);
}

bool ReaderPanels::didFontChanged(const EKOFontItem& font) {
    // A refused font leaves the pages as they are, without a refresh.
    if (!ReaderTypography::setReplaceFont(font))
        return false;
    m_reader.refreshView(true);
    return true;
}

void ReaderPanels::downloadBuyWifiAutoDownload() {
    // Asking for the content makes the catalog if it was never opened, so the request works
    // without the panel being on screen.
    if (m_reader.isShowing())
        static_cast<NVKMenuPanelController*>(m_catalog.content().controller)->downloadBuyWifiAutoDownload();
}

} // namespace pelio
