/*
 * Draws one tab in two looks, taking the picture and the title colour from the item it keeps.
 */
#include "Shared/TabBar/PLVTabbarButton.h"

#include "Shared/Theme/PLVAppThemeManager.h"

namespace pelio {

namespace {

constexpr QColor kUnselectedTitleColor(0x66, 0x66, 0x66);
constexpr double kTitleTopInset = 28;
constexpr double kImageTopInset = -14;
constexpr double kMarkTop = 2;

} // namespace

PLVTabbarButton::PLVTabbarButton(const QRectF& frame, const PLVTabbarItem& item, bool isSelected)
    : PLVPopSpringButton(frame), m_item(item) {
    setTag(item.tag);
    setImage(item.selectedImage, ControlState::Highlighted);
    setFont(appFont(10));
    setTitle(item.title);
    setTitleColor(themeColor("AppCommonThemeColor"), ControlState::Highlighted);
    setHighlightedAndSelected(isSelected);

    // A button sets the picture and the title side by side; these insets move each of them to the middle.
    const double titleLeft = width() - 2 * titleRect().center().x() + item.tag / 2;
    // With a width of 80 and the picture's centre at 30, this gives 80 - 60 = 20; centred content
    // moves by half of that, to 40. The title's extra term is a whole-number division: tags 0 and
    // 1 add 0, tags 2 and 3 add 1.
    const double imageLeft = width() - 2 * imageRect().center().x();
    setTitleInsets({titleLeft, kTitleTopInset, 0, 0});
    setImageInsets({imageLeft, kImageTopInset, 0, 0});
    // Taken once, here; a later change of picture doesn't move the mark.
    m_markLeft = imageRect().right();
}

void PLVTabbarButton::setHighlightedAndSelected(bool selected) {
    setImage(selected ? m_item.selectedImage : m_item.image);
    setTitleColor(selected ? themeColor("AppCommonThemeColor") : kUnselectedTitleColor);
}

void PLVTabbarButton::showFloatNew(FloatNewMark mark) {
    if (mark == FloatNewMark::None)
        hideFloatNewMark(this);
    else
        showFloatNewMark(this, mark, {m_markLeft, kMarkTop});
}

} // namespace pelio
