/*
 * Builds a speech bubble beside a spot, shows and hides it, and can hide it after a wait. The
 * public constructors first store their data, then let configWithType() choose text and direction,
 * then have configSubviews() build from those members; the order matters, since the later steps
 * read what the earlier ones stored. A font, colour, gap or text changed afterwards shows only
 * once configSubviews() runs again. The auto-hide timer ends in the same hidePopView() as a call
 * by hand.
 */
#include "Modules/SignIn/Pop/PLVSigninPopView.h"

#include "Platform/System/Resources.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Pictures.h"

#include <chrono>

namespace pelio {
namespace {

constexpr Duration kAutoHide = 5s;
constexpr double kTextInset = 30;
constexpr double kTallestText = 300;
constexpr QPointF kTextOrigin(22, 16);

// "%d" stands for the number in our texts.
QString withNumber(QString text, int number) {
    // Only the first mark is replaced, and a text without one comes back as it is.
    const qsizetype at = text.indexOf("%d");
    return at < 0 ? text : text.replace(at, 2, QString::number(number));
}

// Keeps parts of a second: 0.16 becomes 160 ms.
Duration secondsOf(double seconds) {
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds));
}

} // namespace

// Stores what the public constructors share but builds nothing, because their counts or tip aren't
// in place yet.
PLVSigninPopView::PLVSigninPopView(QPointF showPoint, signPopType type, bool autoHide)
    : PLVUIView(QRectF(0, 0, 123, 120)), m_offsetPoint(showPoint), m_isAutoHide(autoHide), m_popType(type),
      m_contentFont(namedFont("FZMiaoWuS-R-GB", 15)), m_contentBlackColor(colorWithHex(0x424d51)),
      m_contentGreenColor(colorWithHex(0xabc650)) {}

PLVSigninPopView::PLVSigninPopView(QPointF showPoint, signPopType type, int wateringCount, int beanCount, bool autoHide)
    : PLVSigninPopView(showPoint, type, autoHide) {
    m_wateringCount = wateringCount;
    m_beanCount = beanCount;
    configWithType();
    configSubviews(m_popDir);
}

PLVSigninPopView::PLVSigninPopView(QPointF showPoint, signPopType type, int wateringCount, int beanCount,
                                   const QString& prize, bool autoHide)
    : PLVSigninPopView(showPoint, type, autoHide) {
    m_wateringCount = wateringCount;
    m_beanCount = beanCount;
    m_priceName = prize;
    configWithType();
    configSubviews(m_popDir);
}

PLVSigninPopView::PLVSigninPopView(QPointF showPoint, signPopType type, const QString& tip, bool autoHide)
    : PLVSigninPopView(showPoint, type, autoHide) {
    m_contentText = tip;
    configWithType();
    configSubviews(m_popDir);
}

// The tip kinds keep the text already stored. The other kinds overwrite it with a stock text that
// configSubviews() uses only for measuring.
void PLVSigninPopView::configWithType() {
    switch (m_popType.value_or(signPopType::Watering)) {
    case signPopType::WateringWithPrize:
        m_contentText = localized("StringSigninWateringGetBeansPrice");
        m_popDir = signPopDir::Above;
        break;
    case signPopType::TipAbove:
        m_popDir = signPopDir::Above;
        break;
    case signPopType::TipBelow:
        m_popDir = signPopDir::Below;
        break;
    default:
        m_contentText = localized("StringSigninWateringGetBeans");
        m_popDir = signPopDir::Above;
        break;
    }
}

void PLVSigninPopView::configSubviews(std::optional<signPopDir> direction) {
    // Built again, the bubble takes the place of the one before.
    if (m_popView)
        m_popView->discard();

    const double textWidth = m_panelWidth - kTextInset;
    // The text that sizes the bubble; the counts kinds show their own words in it.
    const StyledText measured{.text = m_contentText.value_or(QString()), .font = m_contentFont};
    const double textHeight = std::min(measured.size(textWidth).height(), kTallestText);
    // Worked out anew at each build, replacing a height set from outside: text 40 high gives 40 +
    // 30 = 70, and the cap on the text allows 330 at most.
    m_panelHeight = textHeight + kTextInset;

    const QPointF point = m_offsetPoint.value_or(QPointF());
    const double a = m_arrowOffset;
    const double g = m_arrowDis;
    const double w = m_panelWidth;
    const double h = m_panelHeight;
    // Above, the anchor lies g above the bottom edge, so the shown bubble ends g below the spot.
    const bool above = m_popDir == signPopDir::Above;
    const QRectF frame(point.x() - a, above ? point.y() - h - g : point.y() + g, w, h);
    // The anchor is a fraction of the bubble's size. With a spot at y = 300, a gap of 3 and a
    // height of 70, the upper bubble has its anchor 67 below its top and so spans 233 to 303; the
    // lower one has it 3 above its top and starts at 303. Across, 96 of the 123 lie left of the
    // spot.
    const QPointF anchor(a / w, above ? 1 - g / h : -g / h);

    m_popView = add<PLVPanelView>(frame, QMarginsF());
    m_popView->setName("signIn.tip");
    m_popView->setBackgroundColor(Qt::transparent);
    m_popView->configPointsWithPosition(point, anchor);
    auto* bubble = m_popView->add<ImageView>(
        QRectF(0, 0, w, h),
        picture(direction == signPopDir::Above ? "calendar_prize_popup_bubble" : "calendar_prize_popup_bubble_down"));
    bubble->setContentMode(ContentMode::ScaleToFill);
    m_contentLabel = m_popView->add<Label>(QRectF(kTextOrigin, QSizeF(textWidth, textHeight)));
    m_contentLabel->setFont(m_contentFont);
    m_contentLabel->setTextColor(m_contentBlackColor);
    m_contentLabel->setNumberOfLines(0);
    m_contentLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The counts: the waterings among plain words, then the beans in green, then the prize after a plain "+".
    QString text;
    QList<TextRun> runs;
    // The start is taken before the part is appended, so the runs join without gaps: parts of 6
    // and 4 characters start at 0 and 6.
    const auto segment = [&](const QString& part, const QColor& color) {
        runs.append({.start = text.size(), .length = part.size(), .color = color});
        text += part;
    };
    switch (m_popType.value_or(signPopType::Watering)) {
    case signPopType::Watering:
    case signPopType::WateringWithPrize:
        segment(withNumber(localized("StringSigninWateringTipTimes"), m_wateringCount.value_or(0)),
                m_contentBlackColor);
        segment(withNumber(localized("StringSigninWateringTipBeans"), m_beanCount.value_or(0)), m_contentGreenColor);
        if (m_popType == signPopType::WateringWithPrize) {
            segment("+", m_contentBlackColor);
            segment(m_priceName.value_or(QString()), m_contentGreenColor);
        }
        break;
    case signPopType::TipAbove:
    case signPopType::TipBelow:
        text = m_contentText.value_or(QString());
        break;
    }
    // A tip has no runs and keeps the label's own text colour.
    m_contentLabel->setText(text, runs);
}

void PLVSigninPopView::showPopView() {
    if (m_popView)
        m_popView->showAnimateWithDuration(secondsOf(m_popDurationTime));
    configAutoHide();
}

// Another call replaces the timer, so the 5 seconds start again. They count from the call, not
// from the end of the spring.
void PLVSigninPopView::configAutoHide() {
    if (m_isAutoHide)
        setFadeOutTimer(after(kAutoHide, this, [this] { hidePopView(); }));
}

void PLVSigninPopView::hidePopView() {
    // Hidden by hand, the bubble no longer waits to hide itself.
    m_fadeOutTimer.cancel();
    if (!m_popView)
        return;
    // The owner's block is looked up when the shrinking ends and is told true whatever the
    // animation reports.
    m_popView->hideAnimateWithDuration(secondsOf(m_hideDurationTime), [this](bool) {
        if (hideFinished)
            hideFinished(true);
    });
}

} // namespace pelio
