/*
 * Builds and drives the sheet that shows the Wi-Fi import: a server state area on top, an upload
 * area below it and a quit bar at the bottom. `updateWifiState` lays it out for a server that is
 * on or off, and the upload methods then move `m_uploadState` from `Started` through `InProgress`
 * to `Finished` or `Interrupted`. That state decides what a lost server looks like and whether
 * quitting asks first. Whatever changes the upload area's height or visibility has to call
 * `fitToAreas` afterwards, since the quit bar and the sheet's own frame follow from it.
 */
#include "Handlers/WifiTransportManager/PLVImportBooksForWifiView.h"

#include "Handlers/WifiTransportManager/TransportNotifications.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/AlertView.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Screen.h"
#include "Shared/Navigator.h"
#include "Shared/Pop/PLVPopSpringButton.h"
#include "Shared/Progress/SDLoopFinishView.h"
#include "Shared/Progress/SDLoopProgressView.h"
#include "Shared/Theme/PLVAppThemeManager.h"

namespace pelio {
namespace {

constexpr double kMargin = 15;
constexpr double kAreaHeight = 100;
constexpr QRectF kIconFrame(kMargin, 20, 60, 60);
// Has the same centre as the icon frame, (45, 50), so ring, finish mark and interruption icon can
// take each other's place without a jump.
constexpr QRectF kRingFrame(21.5, 26.5, 47, 47);
// 15 + 60 + 15 = 90: the text starts one margin to the right of the icon.
constexpr double kTextLeft = kIconFrame.right() + kMargin;
constexpr double kFirstOfThreeLinesTop = 24;
constexpr double kFirstOfTwoLinesTop = 32;
constexpr double kLineGap = 4;
constexpr double kAdviceGap = 2; // above the line that asks the user to stay on the page
constexpr double kAddressPadding = 25;
constexpr double kAddressHeight = 44;
constexpr double kQuitBarGap = 5;
constexpr double kQuitBarHeight = 49;
constexpr double kDimmedAlpha = 0.3;

Label* addLine(View* area, double fontSize, const char* colorName) {
    const QFont font = appFont(fontSize);
    // The top is left at 0 for the caller to set. The height is rounded up so that a fractional
    // line height does not cut off the text.
    const QRectF frame(kTextLeft, 0, area->width() - kTextLeft - kMargin, std::ceil(lineHeight(font)));
    return area->add<Label>(frame, QString(), font, themeColor(colorName, 1));
}

Label* addHeadline(View* area) {
    return addLine(area, 16, "CommonTitleTextColor1");
}

Label* addSmallLine(View* area) {
    return addLine(area, 12, "WifiViewTitleColor");
}

View* addArea(View* sheet, double top, double height) {
    auto* area = sheet->add<View>(QRectF(0, top, sheet->width(), height));
    area->setBackgroundColor(Qt::white);
    return area;
}

} // namespace

// The height starts at 0 because `fitToAreas` works it out from the areas at the end of the
// constructor.
PLVImportBooksForWifiView::PLVImportBooksForWifiView(const QString& host) : PLVUIView(QRectF(0, 0, screenWidth(), 0)) {
    setName("wifi.sheet");
    setBackgroundColor(themeColor("WifiViewBgColor", 1));
    // Lies above the sheet's own top edge, at negative y, so that the shadow falls on what is
    // behind the sheet.
    add<ImageView>(QRectF(0, -10, width(), 10), picture("tabbar_shadow"));
    buildTitleArea();
    buildUploadArea();

    m_quitBar = addArea(this, 0, kQuitBarHeight);
    auto* quitButton = m_quitBar->add<PLVPopSpringButton>(m_quitBar->bounds());
    quitButton->setTitle(localized("StringWifiVCQuit"));
    quitButton->setFont(appFont(18));
    quitButton->setTitleColor(themeColor("CommonTitleTextColor1", 1));
    quitButton->onClick([this] { quitAction(); });

    // Needs the labels, the upload area and the quit bar to exist, so it comes after all of them.
    layOutForServer(host);

    // An app link leaves the screen: a sheet on view ends the import at once, without asking.
    kCheckNeedExitViews.observe(this, [this] {
        if (isInWindow())
            quitNow();
    });
}

void PLVImportBooksForWifiView::buildTitleArea() {
    View* area = addArea(this, 0, kAreaHeight);
    m_wifiStateImageView = area->add<ImageView>(kIconFrame);
    m_wifiSwitchLabel = addHeadline(area);
    m_sameWiFiLabel = addSmallLine(area);
    m_notLeaveLabel = addSmallLine(area);
}

void PLVImportBooksForWifiView::buildUploadArea() {
    // The extra point leaves a thin line of the sheet's background between the two white areas.
    m_uploadView = addArea(this, kAreaHeight + 1, kAreaHeight);

    m_browserHintLabel = addHeadline(m_uploadView);
    m_browserHintLabel->setFrame(kMargin, kAddressPadding, width() - 2 * kMargin, m_browserHintLabel->height());
    m_browserHintLabel->setAlignment(Qt::AlignHCenter);
    m_browserHintLabel->setText(localized("StringWifiVCEnterComputerBrowser"));

    // Has no frame yet: `layOutForServer` sets it each time, because an upload shrinks this label
    // to a disc.
    m_addressLabel = m_uploadView->add<Label>(QRectF(), QString(), boldSystemFont(16), Qt::white, Qt::AlignHCenter);
    m_addressLabel->setName("wifi.address");
    m_addressLabel->setBackgroundColor(themeColor("AppCommonThemeColor", 1));

    m_importStateLabel = addHeadline(m_uploadView);
    m_importStateLabel->setY(kFirstOfTwoLinesTop);
    m_importNumberLabel = addSmallLine(m_uploadView);
    m_importNumberLabel->setName("wifi.count");
    m_importNumberLabel->setY(m_importStateLabel->bottom() + kLineGap);
    showCount("StringWifiVCUploadStart");

    m_progressView = m_uploadView->add<SDLoopProgressView>(kRingFrame);
    m_progressLabel = m_uploadView->add<Label>(kRingFrame, QString(), appFont(12), themeColor("AppCommonThemeColor", 1),
                                               Qt::AlignHCenter);
    m_interruptionImageView = m_uploadView->add<ImageView>(kIconFrame, picture("wifi_icon_interrupt"));
}

// Undoes whatever an earlier upload did to the sheet, so it can follow any state. An empty host
// means that the server is off; the upload area is then hidden as a whole.
void PLVImportBooksForWifiView::layOutForServer(const QString& host) {
    const bool isOn = !host.isEmpty();
    m_wifiStateImageView->setImage(picture(isOn ? "wifi_icon_connected" : "wifi_icon_disconnected"));
    m_wifiSwitchLabel->setText(localized(isOn ? "StringWifiVCServerStart" : "StringWifiVCServerOff"));
    m_wifiSwitchLabel->setY(isOn ? kFirstOfThreeLinesTop : kFirstOfTwoLinesTop);
    m_sameWiFiLabel->setText(localized(isOn ? "StringWifiVCComputerPhoneTheSameWiFi" : "StringWifiVCServerOffTip"));
    m_sameWiFiLabel->setY(m_wifiSwitchLabel->bottom() + kLineGap);
    m_sameWiFiLabel->setHidden(false);
    m_notLeaveLabel->setText(localized("StringWifiVCNotLeaveOrLockScreen"));
    m_notLeaveLabel->setY(m_sameWiFiLabel->bottom() + kAdviceGap);
    m_notLeaveLabel->setHidden(!isOn);

    // Going through the subviews also catches a finish mark left by the last upload, which stays
    // hidden until `uploadStarted` discards it.
    for (View* view : m_uploadView->subviews())
        view->setHidden(view != m_browserHintLabel && view != m_addressLabel);
    // Transparent as well as hidden, so that `uploadStarted` can unhide them first and then fade
    // them in.
    m_importStateLabel->setAlpha(0);
    m_importNumberLabel->setAlpha(0);
    m_addressLabel->setText(host);
    m_addressLabel->setCornerRadius(3);
    m_addressLabel->setFrame(kMargin, m_browserHintLabel->bottom() + kMargin, width() - 2 * kMargin, kAddressHeight);
    // With a hint line of height h, the address ends at 25 + h + 15 + 44, and the area is 109 + h
    // high.
    m_uploadView->setHeight(m_addressLabel->bottom() + kAddressPadding);
    m_uploadView->setHidden(!isOn);
    fitToAreas();
}

// The sheet stands on the bottom edge of the screen.
void PLVImportBooksForWifiView::fitToAreas() {
    // With the server off the bar stands at 100 + 5 = 105 and the sheet is 154 high. During an
    // upload the area ends at 201, which gives 206 and 255.
    m_quitBar->setY((m_uploadView->isHidden() ? kAreaHeight : m_uploadView->bottom()) + kQuitBarGap);
    setFrame(0, screenHeight() - m_quitBar->bottom(), width(), m_quitBar->bottom());
}

void PLVImportBooksForWifiView::updateWifiState(const QString& host) {
    // A running server overrides any earlier state, so a restart always leads to the full layout
    // below.
    if (!host.isEmpty())
        m_uploadState = ImportState::Idle;

    switch (m_uploadState) {
    case ImportState::Started:
    // The server went away in the middle of a file. The upload area stays on view and is marked as
    // interrupted; a second call without a host then finds `Interrupted` and lays the sheet out as
    // off.
    case ImportState::InProgress:
        showServerClosed();
        // The advice goes back under the place of the same-network line, which stays empty.
        m_wifiSwitchLabel->setY(kFirstOfTwoLinesTop);
        m_notLeaveLabel->setY(m_wifiSwitchLabel->bottom() + kLineGap + m_sameWiFiLabel->height() + kAdviceGap);
        m_notLeaveLabel->setText(localized("StringWifiVCCheckYourWiFi"));
        showInterruption();
        break;
    case ImportState::Finished:
        showServerClosed();
        m_notLeaveLabel->setText(localized("StringWifiVCServerReStart"));
        // `uploadFinished` sets this state and creates the finish view in the same call, so the
        // pointer is valid here. The result stays readable, but dimmed.
        for (View* view : QList<View*>{m_uploadFinishView, m_progressView, m_importStateLabel, m_importNumberLabel})
            view->setAlpha(kDimmedAlpha);
        break;
    case ImportState::Idle:
    case ImportState::Interrupted:
        layOutForServer(host);
        break;
    }
}

void PLVImportBooksForWifiView::showServerClosed() {
    m_wifiStateImageView->setImage(picture("wifi_icon_disconnected"));
    m_wifiSwitchLabel->setText(localized("StringWifiVCServerClose"));
}

// Reached through `updateUploadProgress` too, after an upload that has finished or been
// interrupted, so it clears away the traces of both.
void PLVImportBooksForWifiView::uploadStarted() {
    m_uploadState = ImportState::Started;
    // Two lines now: the switch line, and the request to stay on the page in the same-network line's place.
    m_wifiSwitchLabel->setY(kFirstOfTwoLinesTop);
    m_notLeaveLabel->setY(m_wifiSwitchLabel->bottom() + kLineGap);
    if (m_uploadFinishView)
        std::exchange(m_uploadFinishView, nullptr)->discard();
    for (View* view : QList<View*>{m_sameWiFiLabel, m_browserHintLabel, m_interruptionImageView})
        view->setHidden(true);
    for (View* view : {m_importStateLabel, m_importNumberLabel, m_progressLabel})
        view->setHidden(false);
    m_importStateLabel->setText(localized("StringWifiVCUploading"));

    // The address narrows to a disc, which then gives way to the ring.
    m_addressLabel->setText({});
    // Half the height: once the width has shrunk to 44 as well, a radius of 22 makes a full
    // circle.
    m_addressLabel->setCornerRadius(kAddressHeight / 2);
    m_addressLabel->setY(kFirstOfTwoLinesTop);
    // Run inside the animation, so the area, the quit bar and the sheet shrink together with the
    // address while the two lines fade in.
    const auto narrow = [this] {
        m_uploadView->setHeight(kAreaHeight);
        fitToAreas();
        m_importStateLabel->setAlpha(1);
        m_importNumberLabel->setAlpha(1);
        m_addressLabel->setWidth(kAddressHeight);
    };
    animate(150ms, narrow, this, [this](bool) {
        // `layOutForServer` shows the hint again, so a visible hint means that the address is
        // needed and must not be hidden.
        if (!m_browserHintLabel->isHidden())
            return; // the server has been restarted meanwhile
        m_addressLabel->setHidden(true);
        // An interruption within these 150 ms has already hidden the ring, which must not come
        // back over the icon.
        m_progressView->setHidden(m_uploadState == ImportState::Interrupted);
    });
}

void PLVImportBooksForWifiView::updateUploadProgress(double progress) {
    // Files from several browsers can overlap, so that one goes on after another has ended.
    if (m_uploadState != ImportState::Started && m_uploadState != ImportState::InProgress)
        uploadStarted();
    m_uploadState = ImportState::InProgress;
    // Undoes the dimming after a closed server; the label's alpha below undoes the fade in
    // `uploadFinished`.
    m_progressView->setAlpha(1);
    m_progressView->setProgress(progress);
    m_progressLabel->setAlpha(1);
    // Cut off, not rounded: 0.999 shows as 99%, so 100% does not appear before the end.
    m_progressLabel->setText(QString::number(static_cast<int>(progress * 100)) + '%');
}

void PLVImportBooksForWifiView::uploadFinished() {
    m_uploadState = ImportState::Finished;
    animate(80ms, [this] { m_progressLabel->setAlpha(0); });

    auto* ripple = m_uploadView->add<ImageView>(kRingFrame, picture("wifi_icon_loop"));
    const auto spread = [ripple] {
        ripple->setScale(2);
        ripple->setAlpha(0);
    };
    // The ripple grows to twice its size while it fades, and is discarded at the end so that
    // ripples do not pile up over several uploads.
    animate(400ms, spread, ripple, [ripple](bool) { ripple->discard(); });

    m_uploadFinishView = m_uploadView->add<SDLoopFinishView>(kRingFrame);
    m_importStateLabel->setText(localized("StringWifiVCUploadEnd"));
    showCount("StringWifiVCUploadSuccessful");
}

// Counted apart from `uploadFinished`, since a received file is not yet an imported book. The
// number runs on over several uploads: three books and then two more show as 5.
void PLVImportBooksForWifiView::bookImported() {
    ++m_importNumber;
    showCount("StringWifiVCUploadSuccessful");
}

void PLVImportBooksForWifiView::uploadInterrupted() {
    // An interruption that comes after the finish, or before any progress, leaves the sheet as it
    // is.
    if (m_uploadState == ImportState::InProgress)
        showInterruption();
}

void PLVImportBooksForWifiView::showInterruption() {
    // Leaving `InProgress` here also means that quitting no longer asks, and that the next
    // progress starts a fresh upload display.
    m_uploadState = ImportState::Interrupted;
    m_importStateLabel->setText(localized("StringWifiVCUploadInterruption"));
    m_progressView->setHidden(true);
    m_progressLabel->setHidden(true);
    m_interruptionImageView->setHidden(false);
}

void PLVImportBooksForWifiView::showCount(const QString& key) {
    // The localized text marks the place of the number with a question mark, so it cannot contain
    // another one as punctuation.
    m_importNumberLabel->setText(localized(key).replace('?', QString::number(m_importNumber)));
}

void PLVImportBooksForWifiView::quitAction() {
    // Just a file on its way is worth a question; in any other state, `Started` included, the
    // sheet quits at once.
    if (m_uploadState != ImportState::InProgress)
        return quitNow();
    m_quitQuestion = new AlertView(localized("StringWifiVCWantToQuit"), {}, localized("StringWifiVCQuit"),
                                   {localized("StringWifiVCContinueChuanshu")});
    m_quitQuestion->onClicked(this, [this](int button) {
        if (button == 0)
            quitNow();
    });
    m_quitQuestion->show();
}

void PLVImportBooksForWifiView::quitNow() {
    // An app link can end the import while the question is still open, and the question must not
    // outlive the sheet.
    if (m_quitQuestion)
        m_quitQuestion->dismiss(0);
    // Set before the signal, so that a server stop reported from within `quit` finds `Idle` and is
    // not shown as an interruption.
    m_uploadState = ImportState::Idle;
    emit quit();
    // The next import counts from 1 again.
    m_importNumber = 0;
}

} // namespace pelio
