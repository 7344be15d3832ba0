#include "Reader/Fonts/EKOFontsListTableViewCell.h"

#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Utilities/Text.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/AlertView.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Screen.h"
#include "Reader/Controls/MobileDataAlert.h"
#include "Reader/Controls/PanelParts.h"
#include "Reader/Fonts/EKOReaderReourcesManager.h"
#include "Shared/Toast/PLVToastManager.h"

#include <QSet>

namespace pelio {
namespace {

constexpr double kMargin = 15;
constexpr double kMarkSize = 16;
constexpr double kTextLeft = 2 * kMargin + kMarkSize;
constexpr QSizeF kNameSize(200, 20);
constexpr QSizeF kButtonSize(54, 26);
constexpr Duration kMoveDuration = 300ms;
// Around a download under way.
constexpr double kFrameWidth = 1;

// Nothing of this length or less can be an address.
constexpr int kTooShortForUrl = 6;

// The fonts whose download the reader asked for and whose failure has not been told yet. Kept beside the rows, since
// the row that started a download may be shown again for it, or for another font, before the download ends.
QSet<QString>& failuresToTell() {
    static QSet<QString> fonts;
    return fonts;
}

// The user is asked once in a run.
bool isMobileDataAllowed = false;

EKOReaderReourcesManager& fonts() {
    return EKOReaderReourcesManager::sharedInstance();
}

void showFontDownloadFailedAlert() {
    auto* alert =
        new AlertView({}, localized("StringReadPageAlertFontDownloadFailed"), localized("StringCommonConfirmation"));
    alert->show();
}

} // namespace

EKOFontsListTableViewCell::EKOFontsListTableViewCell(const EKOThemeManager& theme)
    : EKOTableViewCell(theme, ObserveMode::Night) {
    m_mark = contentView()->add<ImageView>(QRectF(kMargin, 0, kMarkSize, kMarkSize),
                                           theme.imageWithName("rd_fontlist_selected", ObserveMode::None));
    m_mark->setName("fonts.current");

    m_nameImage = contentView()->add<ImageView>(QRectF(QPointF(kTextLeft, 0), kNameSize));
    m_nameLabel = m_nameImage->add<Label>(QRectF(QPointF(), kNameSize));
    m_nameLabel->setFont(appFont(16));

    m_sizeLabel = contentView()->add<Label>(QRectF(kTextLeft, 34, 100, 9));
    m_sizeLabel->setFont(appFont(9));
    m_line = contentView()->add<View>();

    m_downloadButton = add<Button>();
    m_downloadButton->setName("fonts.download");
    m_downloadButton->setFont(appFont(12));
    m_downloadButton->setCornerRadius(PanelParts::kCornerRadius);
    m_downloadButton->setDimsWhenDisabled(false);
    m_downloadButton->onClick([this] { downloadAction(); });

    setBackgroundColorName("Background");
}

void EKOFontsListTableViewCell::updateCellData(const EKOFontItem& font) {
    m_font = font;
    setName("fonts." + font.fontFileName);
    m_sizeLabel->setText(font.isDefault() ? localized("StringReadPageFontFZLTH") : sizeStr(font.fileSize));
    m_downloadButton->setHidden(font.isDefault());

    setFontDownloadItem(fonts().fontDownloadItem(font.fontFileName));
    updateStyle();
    showState();
    setNeedsLayout();
}

void EKOFontsListTableViewCell::setIsCurrentFont(bool isCurrent) {
    m_mark->setHidden(!isCurrent);
}

void EKOFontsListTableViewCell::setShouldHideSepratorLine(bool hides) {
    m_line->setHidden(hides);
}

void EKOFontsListTableViewCell::setFontDownloadItem(const DownloadItemPtr& item) {
    if (m_download)
        m_download->removeView(this);
    m_download = item;
    if (m_download)
        m_download->addView(this);
}

// --- Look ---

void EKOFontsListTableViewCell::updateStyle() {
    EKOTableViewCell::updateStyle();
    m_nameLabel->setTextColor(themeColor("NameText"));
    m_sizeLabel->setTextColor(themeColor("DetailText"));
    m_line->setBackgroundColor(themeColor("SepratorLine"));
    paintButton();
    showName();
}

void EKOFontsListTableViewCell::showName() {
    const auto followImage = [this](const QImage& image) { m_nameLabel->setHidden(!image.isNull()); };

    // The built-in font's name is ours, and is written in the interface's language.
    if (m_font.isDefault()) {
        m_nameImage->setImage({});
        m_nameLabel->setText(localized("StringReadPageFontFZLTHName"));
        return followImage({});
    }
    m_nameLabel->setText(m_font.fontName);
    if (themeManager().hasImageWithName(m_font.fontFileName, ObserveMode::Night)) {
        m_nameImage->setImage(themeImage(m_font.fontFileName));
    } else {
        const QString url =
            EKOFontItem::onFontsServer(themeManager().isNightMode() ? m_font.fontImgNightURL : m_font.fontImgDayURL);
        m_nameImage->setImageUrl(url, {}, followImage);
    }
    followImage(m_nameImage->image());
}

bool EKOFontsListTableViewCell::isDownloading() const {
    return m_download && m_download->status() <= PLVDownloadStatus::Downloading;
}

void EKOFontsListTableViewCell::showState() {
    // A font on the device has nothing left to fetch, whatever an old task says; otherwise the task decides.
    const char* titleKey = "StringReadPageDownload";
    bool canStart = true;
    bool showsSize = true;
    if (m_font.isOffline()) {
        titleKey = "StringReadPageDownloaded";
        canStart = false;
        showsSize = m_font.isDefault();
    } else if (m_download) {
        switch (m_download->status()) {
        case PLVDownloadStatus::Waiting:
        case PLVDownloadStatus::Downloading:
            titleKey = "StringReadPageIsDownloading";
            canStart = false;
            break;
        case PLVDownloadStatus::Stopped:
            break;
        case PLVDownloadStatus::Failed:
            titleKey = "StringRetry";
            break;
        case PLVDownloadStatus::Finished:
            titleKey = "StringReadPageDownloaded";
            canStart = false;
            showsSize = false;
            break;
        }
    }
    m_watchedDownloading = isDownloading();
    m_downloadButton->setTitle(localized(titleKey));
    m_downloadButton->setEnabled(canStart);
    m_isDownloaded = titleKey == std::string_view("StringReadPageDownloaded");
    paintButton();
    m_sizeLabel->setHidden(!showsSize);
}

// What the button offers is white on the accent. What it is doing or has done is said in the accent on the row's own
// background, framed while the download is under way: white on a dimmed green could hardly be read.
void EKOFontsListTableViewCell::paintButton() {
    const QColor accent = themeColor("DownloadBackground");
    const bool offers = !m_isDownloaded && m_downloadButton->isEnabled();
    m_downloadButton->setBackgroundColor(offers ? accent : QColor(Qt::transparent));
    m_downloadButton->setTitleColor(offers ? themeColor("DownloadText") : accent);
    m_downloadButton->setBorder(offers || m_isDownloaded ? 0 : kFrameWidth, accent);
}

void EKOFontsListTableViewCell::layoutSubviews() {
    EKOTableViewCell::layoutSubviews();
    m_mark->setCenterY(height() / 2);
    m_line->setFrame(kTextLeft, height() - hairline(), width() - kTextLeft, hairline());
    placeChangingParts();
}

void EKOFontsListTableViewCell::placeChangingParts() {
    m_nameImage->setY(m_sizeLabel->isHidden() ? (height() - kNameSize.height()) / 2 : 11);

    const double buttonWidth = kButtonSize.width() * (isDownloading() ? 2 : 1);
    m_downloadButton->setFrame(width() - kMargin - buttonWidth, (height() - kButtonSize.height()) / 2, buttonWidth,
                               kButtonSize.height());
}

// --- Download ---

void EKOFontsListTableViewCell::setStatus(PLVDownloadStatus status) {
    // A download that this row watched fail says why, beside the button that now offers to retry. It shows in the
    // row's own window: an alert that is still going away would take it along.
    const bool isAwaited = failuresToTell().contains(m_font.fontFileName);
    if (status == PLVDownloadStatus::Finished)
        failuresToTell().remove(m_font.fontFileName);
    if (status == PLVDownloadStatus::Failed && (m_watchedDownloading || isAwaited)) {
        failuresToTell().remove(m_font.fontFileName);
        View* window = this;
        while (window->superview())
            window = window->superview();
        const bool isUnanswered = m_download && m_download->failure == PLVDownloadFailure::NoAnswer;
        const char* reason = !PLVNetWorkManager::isReachable() ? "StringReadPageFontDownloadNoNetwork"
                             : isUnanswered                    ? "StringReadPageFontDownloadNoAnswer"
                                                               : "StringReadPageFontDownloadBroken";
        PLVToastManager::showNoticeToastWithName(reason, PLVToastMark::Error, window);
    }
    showState();
    animate({.duration = kMoveDuration, .allowsTouches = true}, [this] { placeChangingParts(); });
}

void EKOFontsListTableViewCell::updateProgress(double progress, qint64, qint64) {
    if (isDownloading()) {
        m_downloadButton->setTitle(
            QString("%1 %2%").arg(localized("StringReadPageIsDownloading")).arg(progress * 100, 0, 'f', 0));
    }
}

void EKOFontsListTableViewCell::downloadAction() {
    // What to do is read from the task as the button is tapped; a task that runs or has ended is left alone.
    enum class Step { Start, Restart, Resume, None };
    Step step = Step::Start;
    if (m_download) {
        switch (m_download->status()) {
        case PLVDownloadStatus::Failed:
            step = Step::Restart;
            break;
        case PLVDownloadStatus::Stopped:
            step = Step::Resume;
            break;
        default:
            step = Step::None;
            break;
        }
    }
    // The row may show another font by the time the answer comes.
    auto run = [this, font = m_font, step] {
        if (font.fontURL.size() <= kTooShortForUrl)
            return showFontDownloadFailedAlert();
        const bool isShown = font.fontFileName == m_font.fontFileName;
        if (step == Step::Restart) {
            fonts().stopDownloadFont(font);
            if (isShown)
                setFontDownloadItem(nullptr);
        }
        if (step == Step::Start || step == Step::Restart)
            fonts().startDownloadFont(font);
        else if (step == Step::Resume)
            fonts().resumeDownloadFont(font);
        if (!isShown)
            return;
        setFontDownloadItem(fonts().fontDownloadItem(font.fontFileName));
        // Asked for here, so its end is told even when it came before this row heard of the start.
        m_watchedDownloading = step != Step::None;
        if (m_watchedDownloading)
            failuresToTell().insert(font.fontFileName);
        if (m_download)
            setStatus(m_download->status());
    };

    // Without any network the download manager says what is wrong.
    if (isMobileDataAllowed || !PLVNetWorkManager::isReachable() || PLVNetWorkManager::isReachableViaWiFi())
        return run();
    askToDownloadOverMobileData(this, [run] {
        isMobileDataAllowed = true;
        run();
    });
}

} // namespace pelio
