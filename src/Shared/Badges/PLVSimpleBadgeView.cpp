/*
 * Shows a number on a badge picture, with one size for a single digit and a wider one for two.
 * setBadgeNumber() changes text, picture and size together and then signals, so that the owner can
 * place the badge; draw() centres both picture and text.
 */
#include "Shared/Badges/PLVSimpleBadgeView.h"

#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/StyledText.h"

namespace pelio {

namespace {

constexpr int kMaxNumber = 99;
constexpr QSizeF kOneDigitSize(18, 18);
constexpr QSizeF kTwoDigitSize(23, 18);

} // namespace

PLVSimpleBadgeView::PLVSimpleBadgeView() : PaintedView({0, 0, 1, 1}) {
    setUserInteractionEnabled(false);
    setHidden(true);
}

void PLVSimpleBadgeView::setBadgeNumber(int number) {
    m_badgeNumber = std::clamp(number, 0, kMaxNumber);
    setHidden(m_badgeNumber == 0);
    // Zero only hides: text, picture and size stay those of the last number, and a later number
    // replaces them.
    if (m_badgeNumber == 0)
        return;

    const bool oneDigit = m_badgeNumber < 10;
    setSize(oneDigit ? kOneDigitSize : kTwoDigitSize);
    m_badgeText = QString::number(m_badgeNumber);
    m_backgroundImage = picture(oneDigit ? "badge_number_oned_bg" : "badge_number_twod_bg");
    setNeedsDisplay();
    // Sent last, so a receiver finds the text, picture and size already updated.
    emit badgeNumDidChanged(m_badgeNumber, size());
}

void PLVSimpleBadgeView::draw(QPainter& painter, const QRectF& rect) {
    QRectF background(QPointF(), pointSize(m_backgroundImage).scaled(rect.size(), Qt::KeepAspectRatio));
    background.moveCenter(rect.center());
    drawPicture(painter, background, m_backgroundImage);

    const QSizeF textBox = sizeOfTextForCurrentSettings();
    const QRectF textRect(QPointF((width() - textBox.width()) / 2, (height() - textBox.height()) / 2), textBox);
    StyledText{.text = m_badgeText, .font = m_badgeTextFont, .color = m_badgeTextColor, .alignment = Qt::AlignCenter}
        .draw(painter, textRect);
}

QSizeF PLVSimpleBadgeView::sizeOfTextForCurrentSettings() const {
    return textSize(m_badgeText, m_badgeTextFont);
}

} // namespace pelio
