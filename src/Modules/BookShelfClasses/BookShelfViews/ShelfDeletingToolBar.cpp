/*
 * Builds the bar below the screen's lower edge and slides it in and out, while showChosenCount
 * switches it between an idle and an armed look. One button covers the whole bar and takes the
 * touches; the labels under it only show the press, by shrinking and springing back. What a tap
 * does is left to whoever connects to actionButton.
 */
#include "Modules/BookShelfClasses/BookShelfViews/ShelfDeletingToolBar.h"

#include "Platform/System/Resources.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Pictures.h"
#include "Shared/Pop/PLVPopUitl.h"
#include "Shared/Theme/PLVAppThemeManager.h"
#include "Shared/Theme/PLVGlobalParameterDefine.h"

namespace pelio {
namespace {

constexpr double kHeight = 49;
constexpr Duration kSlideTime = 333ms;
constexpr quint32 kIdleColor = 0xf9f9f9;
constexpr quint32 kArmedColor = 0xf30034;
// A little of the grid shows through, and none of it competes with the bar's text.
constexpr double kBarAlpha = 0.9;
const QString kPressKey = QStringLiteral("press");

} // namespace

ShelfDeletingToolBar::ShelfDeletingToolBar() : Toolbar({0, screenHeight(), screenWidth(), kHeight}) {
    setBackgroundColor(colorWithHex(kIdleColor));
    setBarTintColor(colorWithHex(0xffffff, 0.6));
    setAlpha(kBarAlpha);
    setClipsToBounds(true);
    setHidden(true);

    m_topLine = add<View>(QRectF(0, 0, width(), hairline()));
    m_topLine->setBackgroundColor(withAlpha(Qt::black, 0.2));
    // (49 - 22) / 2 = 13.5 centres the icon in the bar's height.
    m_icon = add<ImageView>(QRectF(contentsScale() * 15, 13.5, 22, 22));
    m_icon->setImage(picture("bookshelf_deletingicon_unselected.png"));
    m_titleLabel = add<Label>(QRectF(80, 17, width() - 160, 15));
    m_titleLabel->setFont(appFont(15));
    m_titleLabel->setAlignment(Qt::AlignHCenter);
    m_titleLabel->setTextColor(themeColor("CommonTitleTextColor2"));
    // The title carries the count once books are chosen; this label of its own stays out of sight.
    m_numberLabel = add<Label>(QRectF((width() - 30) / 2 + 20, 16, 100, 15));
    m_numberLabel->setFont(appFont(16));
    m_numberLabel->setTextColor(Qt::white);
    for (Label* label : {m_titleLabel, m_numberLabel}) {
        label->setText(localized("StringBookShelfBooksDeletingEmptyTitle"));
        label->setUserInteractionEnabled(false);
    }

    // Added last and as large as the bar, so it lies over the icon and the labels.
    m_actionButton = add<Button>(bounds());
    m_actionButton->setName("shelf.delete");
    const auto shrink = [this] { pressLabels(PLVPopUitl::PopAnimationScale94Animation()); };
    const auto restore = [this] { pressLabels(PLVPopUitl::PopAnimationScaleDefaultAnimation()); };
    // A finger that goes down shrinks the labels, sliding off restores them and sliding back
    // shrinks them again. Each way a press can end is in the second list; without one of them the
    // labels would stay small.
    for (const auto signal : {&Control::touchDown, &Control::dragEntered})
        connect(m_actionButton, signal, this, shrink);
    for (const auto signal : {&Control::dragExited, &Control::clicked, &Control::touchWasCancelled})
        connect(m_actionButton, signal, this, restore);
}

void ShelfDeletingToolBar::slideIn() {
    setHidden(false);
    animate(kSlideTime, [&] { setBottom(screenHeight()); });
}

void ShelfDeletingToolBar::slideOut() {
    // A slide that is cut short reports false, and the bar stays visible, as it must when slideIn
    // has taken over. Only a slide that ran to its end hides it.
    animate(
        kSlideTime, [&] { setY(screenHeight()); }, this, [this](bool finished) { setHidden(finished); });
}

void ShelfDeletingToolBar::showChosenCount(int count, bool whiten) {
    m_numberLabel->setHidden(true);
    m_topLine->setHidden(count > 0);
    if (count == 0) {
        m_titleLabel->setText(localized("StringBookShelfBooksDeletingEmptyTitle"));
        m_titleLabel->setTextColor(themeColor("CommonTitleTextColor2"));
        // Without whitening, the icon and the tint stay as they were, so a bar that was armed
        // keeps its red while the title already has the text for nothing chosen.
        if (whiten) {
            m_icon->setImage(picture("bookshelf_deletingicon_unselected.png"));
            setBarTintColor(colorWithHex(kIdleColor));
        }
        return;
    }
    // Three books give the localized title followed by "(3)".
    m_titleLabel->setText(QString("%1(%2)").arg(localized("StringBookShelfBooksDeletingSelectedTitle")).arg(count));
    m_titleLabel->setTextColor(Qt::white);
    m_icon->setImage(picture("bookshelf_deletingicon_selected.png"));
    // Arming fades in, while the way back to idle above is immediate.
    animate(300ms, [&] { setBarTintColor(colorWithHex(kArmedColor)); });
}

void ShelfDeletingToolBar::springBack() {
    pressLabels(PLVPopUitl::PopAnimationSpringOneAnimation());
}

void ShelfDeletingToolBar::pressLabels(const Animation& animation) {
    // Shrinking, restoring and springing share one key, and both labels get the same animation, so
    // they keep in step.
    for (Label* label : {m_titleLabel, m_numberLabel})
        label->addAnimation(kPressKey, animation);
}

} // namespace pelio
