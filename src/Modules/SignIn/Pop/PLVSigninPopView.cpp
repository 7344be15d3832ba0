#include "Modules/SignIn/Pop/PLVSigninPopView.h"

#include "Platform/System/Resources.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Pictures.h"

namespace pelio {
namespace {

constexpr Duration kAutoHide = 5s;
constexpr Duration kPopDuration = 300ms; // the panel's spring sets the pace
constexpr double kTextInset = 30;
constexpr double kTallestText = 300;

QFont contentFont() {
    return namedFont("FZMiaoWuS-R-GB", 15);
}

QColor blackColor() {
    return colorWithHex(0x424d51);
}

QColor greenColor() {
    return colorWithHex(0xabc650);
}

// "%d" stands for the number in our texts.
QString withNumber(QString text, int number) {
    return text.replace(text.indexOf("%d"), 2, QString::number(number));
}

} // namespace

PLVSigninPopView::PLVSigninPopView(QPointF showPoint, Type type, int wateringCount, int beanCount, bool autoHide,
                                   const QString& prize)
    : PLVUIView(QRectF(0, 0, kPanelWidth, 120)), m_showPoint(showPoint), m_type(type), m_wateringCount(wateringCount),
      m_beanCount(beanCount), m_prize(prize), m_isAutoHide(autoHide) {
    m_contentText = localized(type == Type::WateringWithPrize ? "StringSigninWateringGetBeansPrice"
                                                              : "StringSigninWateringGetBeans");
    configSubviews();
}

PLVSigninPopView::PLVSigninPopView(QPointF showPoint, Type type, const QString& tip, bool autoHide)
    : PLVUIView(QRectF(0, 0, kPanelWidth, 120)), m_showPoint(showPoint), m_type(type), m_contentText(tip),
      m_isAutoHide(autoHide), m_below(type == Type::TipBelow) {
    configSubviews();
}

void PLVSigninPopView::configSubviews() {
    const double textWidth = kPanelWidth - kTextInset;
    QList<TextRun> runs;
    QString text = m_contentText;
    if (m_type == Type::Watering || m_type == Type::WateringWithPrize) {
        // The counts in green between the plain words.
        const QString template_ = localized("StringSigninWateringGetBeans");
        const qsizetype first = template_.indexOf("%d");
        const qsizetype second = template_.indexOf("%d", first + 2);
        const QString waterings = QString::number(m_wateringCount);
        const QString beans = QString::number(m_beanCount);
        text = withNumber(withNumber(template_, m_wateringCount), m_beanCount);
        runs.append({.start = first, .length = waterings.size(), .color = greenColor()});
        runs.append({.start = second - 2 + waterings.size(), .length = beans.size(), .color = greenColor()});
        if (m_type == Type::WateringWithPrize) {
            text += "+";
            runs.append({.start = text.size(), .length = m_prize.size(), .color = greenColor()});
            text += m_prize;
        }
    }
    const StyledText measured{.text = text, .font = contentFont()};
    const double textHeight = std::min(measured.size(textWidth).height(), kTallestText);
    m_panelHeight = textHeight + kTextInset;

    const double x = m_showPoint.x() - kArrowOffset;
    QRectF frame(x, m_below ? m_showPoint.y() + kArrowGap : m_showPoint.y() - m_panelHeight - kArrowGap, kPanelWidth,
                 m_panelHeight);
    const QPointF anchor(kArrowOffset / kPanelWidth,
                         m_below ? -kArrowGap / m_panelHeight : 1 - kArrowGap / m_panelHeight);
    m_popView = add<PLVPanelView>(frame, QMarginsF());
    m_popView->setName("signIn.tip");
    m_popView->configPointsWithPosition(m_showPoint, anchor);
    auto* bubble = m_popView->add<ImageView>(
        QRectF(0, 0, kPanelWidth, m_panelHeight),
        picture(m_below ? "calendar_prize_popup_bubble_down" : "calendar_prize_popup_bubble"));
    bubble->setContentMode(ContentMode::ScaleToFill);
    m_contentLabel = m_popView->add<Label>(QRectF(22, 16, textWidth, textHeight));
    m_contentLabel->setFont(contentFont());
    m_contentLabel->setTextColor(blackColor());
    m_contentLabel->setNumberOfLines(0);
    m_contentLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_contentLabel->setText(text, runs);
}

void PLVSigninPopView::showPopView() {
    m_popView->showAnimateWithDuration(kPopDuration);
    configAutoHide();
}

void PLVSigninPopView::configAutoHide() {
    if (m_isAutoHide)
        m_fadeOutTimer = after(kAutoHide, this, [this] { hidePopView(); });
}

void PLVSigninPopView::hidePopView() {
    m_fadeOutTimer.cancel();
    if (!m_popView)
        return;
    m_popView->hideAnimateWithDuration(kPopDuration, [this](bool) {
        if (hideFinished)
            hideFinished(true);
    });
}

} // namespace pelio
