/*
 * Puts a rounded text field into the bar, decides which edits it accepts, and frees its right end
 * for a cancel button on request.
 */
#include "Modules/BookStore/PLVSearchBarView.h"

#include "Platform/System/Resources.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/ImageView.h"
#include "Shared/Theme/PLVAppThemeManager.h"

namespace pelio {
namespace {

constexpr qsizetype kLongestText = 109;
constexpr double kFieldMargin = 5;
constexpr double kCancelRoom = 54;

} // namespace

PLVSearchBarView::PLVSearchBarView(const QRectF& frame) : View(frame) {
    m_textField = add<TextField>(QRectF(kFieldMargin, 2, 0, 30));
    // The field is created with no width; this call gives it its first real one.
    setLeavesRoomForCancel(false);
    m_textField->setName("store.search");
    m_textField->setBackgroundColor(colorWithHex(0xededef));
    m_textField->setCornerRadius(6);
    m_textField->setFont(appFont(14));
    m_textField->setTextColor(themeColor("CommonTitleTextColor1"));
    m_textField->setTintColor(themeColor("AppCommonThemeColor"));
    m_textField->setPlaceholder(localized("StringBookStoreSearchbarTintText"));
    m_textField->setPlaceholderColor(colorWithHex(0xcccccc));
    m_textField->setTextInsets({6, 0, 2, 0});
    m_textField->setLeftView(new ImageView(picture("bookstore_icon_search")));
    m_textField->setClearButton(TextField::ClearButton::Always);
    // With 109 characters in place, a change starting at 109 is refused and one starting at 40
    // goes through. A lone newline passes at any length.
    m_textField->shouldChange = [this](const TextChange& change) {
        return change.replacement == u'\n' || m_textField->text().size() < kLongestText || change.start < kLongestText;
    };
}

void PLVSearchBarView::setLeavesRoomForCancel(bool leaves) {
    // In a bar 365 wide the field is 355 wide, or 301 with room left for the button.
    m_textField->setWidth(width() - 2 * kFieldMargin - (leaves ? kCancelRoom : 0));
}

} // namespace pelio
