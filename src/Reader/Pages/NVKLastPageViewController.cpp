/*
 * Shows a heading about the end of the book and, once it has loaded, a web page beneath it. The
 * load starts when the page appears, and its end is reported to onWebViewLoadEnd, which colours
 * the document and reveals it after a delay. Until then, and after a failure, the heading stands
 * alone. A change of theme hides the web page and, if it was requested before, loads it again.
 */
#include "Reader/Pages/NVKLastPageViewController.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Network/Urls.h"
#include "CommonLibs/Utilities/Text.h"
#include "Content/ReaderData/EKODataManager.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/Label.h"
#include "Reader/Pages/PLVLastPageWebViewController.h"
#include "Reader/Theme/EKOThemeManager.h"

namespace pelio {
namespace {

// Gives the page time to fill itself before it is shown.
constexpr Duration kRevealDelay = 500ms;

// The web page starts 440 points above the bottom, within limits: a height of 568 gives 140, 667
// gives 227 and 844 gives 230.
double getWebViewTop() {
    return std::clamp(screenHeight() - 440, 140.0, 230.0);
}

QColor pageColor(const EKOThemeManager& theme) {
    return colorWithHex(theme.isNightMode() ? 0x222222 : 0xffffff);
}

} // namespace

NVKLastPageViewController::NVKLastPageViewController(EKOThemeManager& theme, ChapterItemPtr chapter)
    : EKOReadPageViewController(theme, new View, std::move(chapter)),
      m_webViewController(new PLVLastPageWebViewController([this] { onWebViewLoadEnd(); })) {
    // A book still being serialised gets the heading about waiting for more chapters, any other
    // the one about having finished.
    const bool isSerializing = EKODataManager::sharedInstance().getBookOptions().testFlag(EKOBookOption::Serializing);
    const QString title =
        localized(isSerializing ? "StringReadPageWaitingForMoreChapter" : "StringReadPageFinishReadingBook");
    const QFont font = appFont(18);
    m_titleLabel = view()->add<Label>(QRectF(0, 0, screenWidth(), std::ceil(lineHeight(font))), title, font, Qt::black,
                                      Qt::AlignHCenter);

    m_webViewController->setParent(this);
    WebView* webView = m_webViewController->webView();
    webView->setFrame(0, getWebViewTop(), screenWidth(), screenHeight() - getWebViewTop());
    view()->addSubview(webView);
    // Places the heading too, so it must come after both the label and the web view exist.
    setShowsWebPage(false);
    setThemeColors();
}

// The night flag is part of the address, which is why a change of theme needs a new load and not
// just new colours. Without a chapter or a host the address is empty.
QString NVKLastPageViewController::pageUri() const {
    const QString host = PLVAppInfoManager::sharedInstance().readerLastPageHost();
    if (!getCurChapterItem() || host.isEmpty())
        return {};
    return withScheme(host) +
           QString("#!/bid/%1/isnt/%2/ios/0")
               .arg(urlEncoded(getCurChapterItem()->bookID), themeManager().isNightMode() ? "1" : "0");
}

void NVKLastPageViewController::viewWillAppear(bool animated) {
    EKOReadPageViewController::viewWillAppear(animated);
    // The back of a curled sheet only shows a picture of the front.
    if (isNegative())
        return;
    const WebLoadStatus status = m_webViewController->status();
    // A load that is running or done is kept; after a failure, each new appearance tries again.
    if (status != WebLoadStatus::Loading && status != WebLoadStatus::Loaded)
        m_webViewController->loadWebViewWithUrlString(pageUri());
    // Called directly because a page that is already loaded sends no new report; while one is
    // loading, this keeps it hidden.
    onWebViewLoadEnd();
}

void NVKLastPageViewController::onWebViewLoadEnd() {
    const auto isLoaded = [this] { return m_webViewController->status() == WebLoadStatus::Loaded; };
    // The document's own background is overridden, so that it matches the page around it.
    m_webViewController->webView()->evaluate(QString("document.getElementsByTagName('body')[0].style.background='%1'")
                                                 .arg(pageColor(themeManager()).name()));
    if (isLoaded())
        m_reveal = after(kRevealDelay, this, [this, isLoaded] { setShowsWebPage(isLoaded()); });
    else
        setShowsWebPage(false);
}

void NVKLastPageViewController::setShowsWebPage(bool shows) {
    // The heading is centred between the reader's top bar and a line a little below the web page's top.
    constexpr double kHeadingTop = 65;
    constexpr double kHeadingOverlap = 15;
    m_webViewController->webView()->setHidden(!shows);
    // With the web page's top at 230 the heading is centred at (65 + 230 + 15) / 2 = 155. Alone,
    // its top edge lies at half the screen's height.
    if (shows)
        m_titleLabel->setCenterY((kHeadingTop + getWebViewTop() + kHeadingOverlap) / 2);
    else
        m_titleLabel->setY(screenHeight() / 2);
}

void NVKLastPageViewController::refreshViewForThemeChange() {
    // Hidden first, so that the old colours are not seen while the page loads again.
    setShowsWebPage(false);
    // A page that was never shown must not start the web engine; it loads when it appears.
    if (m_webViewController->webView()->hasRequest())
        m_webViewController->loadWebViewWithUrlString(pageUri());
    setThemeColors();
}

void NVKLastPageViewController::setThemeColors() {
    view()->setBackgroundColor(pageColor(themeManager()));
    m_webViewController->webView()->setBackgroundColor(pageColor(themeManager()));
    m_titleLabel->setTextColor(colorWithHex(themeManager().isNightMode() ? 0x666666 : 0x494949));
}

} // namespace pelio
