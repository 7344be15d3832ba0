/*
 * Builds a white bar with a title, a back button and a hairline at its foot, all once;
 * showScreen() then changes just the text and whether the button shows, so one `goBack` serves
 * each screen.
 */
#include "Platform/Ui/Internal/NavigationBar.h"

#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Screen.h"

namespace pelio {
namespace {

constexpr double kRowHeight = 44;

} // namespace

NavigationBar::NavigationBar(double width, std::function<void()> goBack)
    : View({0, 0, width, kStatusBarHeight + kRowHeight}) {
    const QColor ink = colorWithHex(0x333333);
    setBackgroundColor(Qt::white);
    setZPosition(1);

    // Leaves a button's width free on both sides, so the title stays centred with or without the
    // button: 44 to 276 in a bar 320 wide.
    m_title = add<Label>(QRectF(kRowHeight, kStatusBarHeight, width - 2 * kRowHeight, kRowHeight), QString(),
                         appFont(17), ink, Qt::AlignHCenter);
    m_back = add<Button>(QRectF(0, kStatusBarHeight, kRowHeight, kRowHeight));
    m_back->setName(QStringLiteral("navigation.back"));
    m_back->setImage(iconPicture(QStringLiteral("chevron-left"), 20, ink));
    m_back->onClick(std::move(goBack));
    add<View>(QRectF(0, height() - hairline(), width, hairline()))->setBackgroundColor(colorWithHex(0xe2e2e2));
}

void NavigationBar::showScreen(const QString& title, bool canGoBack) {
    m_title->setText(title);
    m_back->setHidden(!canGoBack);
}

} // namespace pelio
