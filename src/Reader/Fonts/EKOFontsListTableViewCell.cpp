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

namespace pelio {
namespace {

constexpr double kMargin = 15;
constexpr double kMarkSize = 16;
constexpr double kTextLeft = 2 * kMargin + kMarkSize;
constexpr QSizeF kNameSize(200, 20);
constexpr QSizeF kButtonSize(54, 26);
constexpr Duration kMoveDuration = 300ms;

// Nothing of this length or less can be an address.
constexpr int kTooShortForUrl = 6;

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
    m_downloadButton->setTitleColor(themeColor("DownloadText"));
    m_downloadButton->setBackgroundColor(themeColor("DownloadBackground"));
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
    const bool isOffline = m_font.isOffline();
    const char* titleKey = "StringReadPageDownload";
    if (isDownloading())
        titleKey = "StringReadPageIsDownloading";
    else if (isOffline)
        titleKey = "StringReadPageDownloaded";
    else if (m_download && m_download->status() == PLVDownloadStatus::Failed)
        titleKey = "StringRetry";

    const bool canStart = !isOffline && !isDownloading();
    m_downloadButton->setTitle(localized(titleKey));
    m_downloadButton->setEnabled(canStart);
    m_downloadButton->setAlpha(canStart ? 1 : 0.3);
    m_sizeLabel->setHidden(isOffline && !m_font.isDefault());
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

void EKOFontsListTableViewCell::setStatus(PLVDownloadStatus) {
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
    // Without any network the download manager says what is wrong.
    if (isMobileDataAllowed || !PLVNetWorkManager::isReachable() || PLVNetWorkManager::isReachableViaWiFi())
        return download(m_font);

    // The row may show another font by the time the answer comes.
    askToDownloadOverMobileData(this, [this, font = m_font] {
        isMobileDataAllowed = true;
        download(font);
    });
}

void EKOFontsListTableViewCell::download(const EKOFontItem& font) {
    if (font.fontURL.size() <= kTooShortForUrl)
        return showFontDownloadFailedAlert();

    const DownloadItemPtr earlier = fonts().fontDownloadItem(font.fontFileName);
    if (earlier && earlier->status() == PLVDownloadStatus::Stopped) {
        fonts().resumeDownloadFont(font);
    } else {
        if (earlier && earlier->status() == PLVDownloadStatus::Failed)
            fonts().stopDownloadFont(font);
        fonts().startDownloadFont(font);
    }

    setFontDownloadItem(fonts().fontDownloadItem(m_font.fontFileName));
    if (m_download)
        setStatus(m_download->status());
}

} // namespace pelio
