/*
 * Lays out a centred panel in the constructor, from top to bottom: texts first, then buttons from
 * where the texts end, and last the panel's own frame, once its height is known. Button titles
 * must be registered before any of this, since addTexts() reserves room for them. Showing fades
 * and shrinks the panel into place, and leaving only fades it.
 */
#include "Platform/Ui/AlertView.h"

#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/ScrollView.h"

namespace pelio {
namespace {

constexpr double kWidth = 270;
constexpr double kButtonHeight = 44;
constexpr double kButtonFontSize = 17;
constexpr double kSideMargin = 16;
constexpr double kTextMargin = 20;
constexpr double kScreenMargin = 40;
constexpr double kLineSpacing = 2;
constexpr double kEntryScale = 1.15;

} // namespace

AlertView::AlertView(const QString& title, const QString& message, const QString& cancelTitle,
                     const QStringList& otherTitles)
    : Dialog(title), m_message(message), m_panel(add<View>()) {
    setCancelButtonIndex(addButtonTitle(cancelTitle));
    for (const QString& other : otherTitles)
        addButtonTitle(other);

    m_panel->setBackgroundColor(Qt::white);
    m_panel->setCornerRadius(12);
    m_panel->setClipsToBounds(true);
    const double panelHeight = addButtons(addTexts());
    // Rounding keeps the panel on whole coordinates: in a width of 375, 52.5 becomes 53.
    m_panel->setFrame(qRound((width() - kWidth) / 2), qRound((height() - panelHeight) / 2), kWidth, panelHeight);
}

void AlertView::showWithDuration(Duration duration) {
    after(duration, this, [this] { dismiss(0); });
    show();
}

// Gives their bottom. A long message scrolls, so that the buttons stay on the screen.
double AlertView::addTexts() {
    auto* texts = m_panel->add<ScrollView>();
    double y = kTextMargin;
    const auto addText = [&](const QString& text, const QFont& font, const QColor& color) {
        if (text.isEmpty())
            return;
        // y has moved past the margin only if a title was placed, so the gap of 6 comes between
        // title and message and never above a lone text.
        y += y > kTextMargin ? 6 : 0;
        const double textWidth = kWidth - 2 * kSideMargin;
        const QRectF frame(kSideMargin, y, textWidth, textSize(text, font, textWidth, kLineSpacing).height());
        auto* label = texts->add<Label>(frame, text, font, color, Qt::AlignHCenter);
        label->setNumberOfLines(0);
        label->setLineSpacing(kLineSpacing);
        y = frame.bottom();
    };
    addText(title(), boldSystemFont(17), colorWithHex(0x222222));
    addText(m_message, systemFont(title().isEmpty() ? 15 : 13), colorWithHex(0x333333));
    y += kTextMargin;

    // Reserves a full row for each button, even if two will share one. At a height of 667 with two
    // buttons, 667 - 80 - 88 leaves 499, so texts 700 high get a frame of 499 and scroll. On a
    // very low screen the frame may still take one button's height.
    const double room = height() - 2 * kScreenMargin - kButtonHeight * static_cast<double>(buttonTitles().size());
    texts->setFrame(0, 0, kWidth, std::min(y, std::max(room, kButtonHeight)));
    texts->setContentSize({kWidth, y});
    return texts->bottom();
}

// Gives their bottom. Two short ones stand side by side; otherwise they are stacked, with cancel last.
double AlertView::addButtons(double top) {
    const QStringList titles = buttonTitles();
    const int count = static_cast<int>(titles.size());
    const bool sideBySide = count == 2 && std::ranges::all_of(titles, [](const QString& text) {
                                return textSize(text, boldSystemFont(kButtonFontSize)).width() <= kWidth / 2 - 16;
                            });
    const auto addLine = [this](const QRectF& frame) {
        auto* line = m_panel->add<View>(frame);
        line->setBackgroundColor(colorWithHex(0xdcdcdf));
        line->setUserInteractionEnabled(false);
    };

    for (int place = 0; place < count; ++place) {
        // Stacked buttons are shifted by one, so that cancel, number 0, comes last: three places
        // take the buttons 1, 2, 0. Side by side, cancel keeps the left place.
        const int index = sideBySide || cancelButtonIndex() < 0 ? place : (place + 1) % count;
        // A lone cancel button is the only way on, so it keeps the accent colour.
        const bool backsOut = index == cancelButtonIndex() && count > 1;
        const QRectF frame = sideBySide ? QRectF(place * kWidth / 2, top, kWidth / 2, kButtonHeight)
                                        : QRectF(0, top + place * kButtonHeight, kWidth, kButtonHeight);
        View* button = makeButton(index, systemFont(kButtonFontSize), backsOut ? colorWithHex(0x666666) : kAccentColor);
        button->setFrame(frame);
        m_panel->addSubview(button);
        addLine({frame.topLeft(), QSizeF(frame.width(), hairline())});
        // Only the right one of two buttons side by side starts beyond 0, so the upright line
        // falls between them.
        if (frame.left() > 0)
            addLine({frame.topLeft(), QSizeF(hairline(), frame.height())});
    }
    return top + kButtonHeight * (sideBySide ? 1 : count);
}

void AlertView::enter() {
    m_panel->setAlpha(0);
    // Starts a little too large; arrive() brings it down to its true size.
    m_panel->setScale(kEntryScale);
}

void AlertView::arrive() {
    m_panel->setAlpha(1);
    m_panel->setScale(1);
}

void AlertView::leave() {
    m_panel->setAlpha(0);
}

} // namespace pelio
