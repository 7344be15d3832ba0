/*
 * Builds the whole sheet in the constructor: titles are registered first, which fixes the button
 * numbers, then cards are stacked in a panel that grows with them. The panel waits just below the
 * bottom edge; enter, arrive and leave only move it up and down.
 */
#include "Platform/Ui/ActionSheet.h"

#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Screen.h"

namespace pelio {
namespace {

constexpr double kMargin = 10;
constexpr double kCardGap = 8;
constexpr double kButtonHeight = 54;
constexpr double kTitleMargin = 15;

} // namespace

ActionSheet::ActionSheet(const QString& title, const QString& cancelTitle, const QString& destructiveTitle,
                         const QStringList& otherTitles)
    : Dialog(title) {
    m_destructiveIndex = addButtonTitle(destructiveTitle);
    for (const QString& other : otherTitles)
        addButtonTitle(other);
    setCancelButtonIndex(addButtonTitle(cancelTitle));

    add<View>(bounds())->onTap([this] {
        if (cancelButtonIndex() >= 0)
            choose(cancelButtonIndex());
    });
    // The height stays 0 until the cards are laid out below.
    m_panel = add<View>(QRectF(kMargin, height(), width() - 2 * kMargin, 0));

    View* card = addCard(0);
    if (!title.isEmpty()) {
        const QFont font = systemFont(13);
        const double textWidth = card->width() - 2 * kTitleMargin;
        const QRectF frame(kTitleMargin, kTitleMargin, textWidth, textSize(title, font, textWidth).height());
        card->add<Label>(frame, title, font, colorWithHex(0x8e8e93), Qt::AlignHCenter)->setNumberOfLines(0);
        card->setHeight(frame.bottom() + kTitleMargin);
    }
    for (int index = 0; index < buttonTitles().size(); ++index) {
        // Cancel was registered last, so it gets a card of its own and no button follows it there.
        if (index == cancelButtonIndex())
            card = addCard(card->bottom() + kCardGap);

        // The card's height so far is the next button's top. It is 0 only for the first button of
        // a card without a title, which therefore gets no line above it.
        const double top = card->height();
        View* button =
            makeButton(index, systemFont(18), colorWithHex(index == m_destructiveIndex ? 0xf43530 : 0x333333));
        button->setFrame(0, top, card->width(), kButtonHeight);
        card->addSubview(button);
        card->setHeight(button->bottom());
        if (top > 0)
            card->add<View>(QRectF(0, top, card->width(), hairline()))->setBackgroundColor(colorWithHex(0xdcdcdf));
    }
    // Two other buttons and cancel without a title: 2 * 54 = 108, then the gap of 8 and 54 for
    // cancel, 170 in all.
    m_panel->setHeight(card->bottom());
}

View* ActionSheet::addCard(double top) {
    auto* card = m_panel->add<View>(QRectF(0, top, m_panel->width(), 0));
    card->setBackgroundColor(Qt::white);
    card->setCornerRadius(12);
    card->setClipsToBounds(true);
    return card;
}

void ActionSheet::enter() {
    m_panel->setY(height());
}

void ActionSheet::arrive() {
    m_panel->setBottom(height() - kMargin);
}

void ActionSheet::leave() {
    m_panel->setY(height());
}

} // namespace pelio
