/*
 * Draws the book cover page's title bar, plain at first and with a picture behind it once one is
 * set. Scrolling then shifts the picture and fades the title in, and neither happens without a
 * picture.
 */
#include "Modules/WebPage/PLVBookCoverTitleView.h"

#include "Platform/System/Resources.h"
#include "Shared/Theme/PLVAppThemeManager.h"
#include "Shared/Theme/PLVGlobalParameterDefine.h"

namespace pelio {
namespace {

constexpr double kRowTop = 40;
constexpr double kRowHeight = 44;
constexpr double kTitleFadeDistance = 86;

// SourceIn keeps the picture's own transparency and replaces its colour, so a half-transparent
// edge stays half transparent but turns white.
QImage whitened(QImage image) {
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), Qt::white);
    painter.end();
    return image;
}

} // namespace

// The bottom edge lands exactly at kNavigationBarHeight, whatever kHeight is. Clipping hides the
// part of a background picture that is taller than the bar.
PLVBookCoverTitleView::PLVBookCoverTitleView() : View({0, kNavigationBarHeight - kHeight, screenWidth(), kHeight}) {
    const QColor textColor = themeColor("CommonTitleTextColor1");
    setClipsToBounds(true);

    m_bgImageView = add<ImageView>(bounds());
    m_lineView = add<View>(QRectF(0, kHeight - hairline(), width(), hairline()));
    m_lineView->setBackgroundColor(themeColor("NaviBottomLineBGColor"));
    m_titleLabel = add<Label>(QRectF(44, kRowTop, width() - 88, kRowHeight), localized("StringBookStoreTitleText"),
                              appFont(16), textColor, Qt::AlignHCenter);

    m_backButton = addButton({0, kRowTop, 100, kRowHeight}, "web.back");
    m_backButton->setImage(picture("titlebar_icon_back"));
    // The insets leave a 22 by 22 icon at the left: 100 - 11 - 67 across and 44 - 11 - 11 down.
    m_backButton->setImageInsets({11, 11, 67, 11});

    m_closeButton = addButton({44, kRowTop, 56, kRowHeight}, "web.close");
    m_closeButton->setTitle(localized("StringClose"));
    m_closeButton->setFont(appFont(16));
    m_closeButton->setTitleColor(textColor);
    m_closeButton->setContentAlignment(Qt::AlignLeft);

    m_bookShelfBtn = addButton({width() - 51, kRowTop, 44, kRowHeight}, "web.action");
    changeBookShelfButtonImg("bookstore_titlebar_icon_bookShelf");
}

Button* PLVBookCoverTitleView::addButton(const QRectF& frame, const QString& name) {
    auto* button = add<Button>(frame);
    button->setName(name);
    return button;
}

void PLVBookCoverTitleView::changeBookShelfButtonImg(const QString& pictureName) {
    // Remembered so that setBgImage can draw the same icon again in white.
    m_bookShelfImgName = pictureName;
    m_bookShelfBtn->setImage(bgImage().isNull() ? picture(pictureName) : whitened(picture(pictureName)));
}

void PLVBookCoverTitleView::setBgImage(const QImage& image) {
    // A null picture leaves the bar as it was, including an earlier background.
    if (image.isNull())
        return;

    m_bgImageView->setImage(image);
    m_bgImageView->setFrame(0, 0, width(), pointSize(image).height());
    m_titleLabel->setTextColor(Qt::white);
    m_backButton->setImage(picture("titlebar_icon_white_back"));
    // Must follow setting the image, since the choice of the white icon depends on it.
    changeBookShelfButtonImg(m_bookShelfImgName);
    m_lineView->setHidden(true);
}

void PLVBookCoverTitleView::setScrollToPoint(QPointF pageOffset) {
    if (bgImage().isNull())
        return;

    // Held to the range, not dropped beyond it: a quick scroll reports no offset near the end of the range.
    const double offset = std::clamp(pageOffset.y(), 0.0, std::max(0.0, m_bgImageView->height() - kHeight));
    m_bgImageView->setY(-offset);
    // Half visible at an offset of 43 and full from 86. A picture no taller than the bar has a
    // range of zero, so the title stays transparent after scrolling.
    m_titleLabel->setAlpha(std::min(1.0, offset / kTitleFadeDistance));
}

} // namespace pelio
