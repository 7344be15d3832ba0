/*
 * Builds the shelf's top bar and animates its change between normal and edit mode. setEditing
 * stores the mode first, and the title, the fades and their completions read that one flag, so a
 * completion that arrives late acts on the mode that holds by then. The edit button's look depends
 * on whether it is enabled as well as on the mode, which is why setCanEdit and leaveEditing both
 * take its alpha from editButtonAlpha.
 */
#include "Modules/BookShelfClasses/BookShelfViews/ShelfNaviBar.h"

#include "Modules/BookShelfClasses/BookShelfViews/LinesToCrossIcon.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Pictures.h"
#include "Shared/Pop/PLVPopSpringButton.h"
#include "Shared/Pop/PLVPopUitl.h"
#include "Shared/Pop/PLVTitleAnimatedView.h"
#include "Shared/Theme/PLVGlobalParameterDefine.h"

#include <numbers>

namespace pelio {
namespace {

constexpr double kButtonSize = 44;
constexpr double kTitleFontSize = 16;
constexpr double kMessageFontSize = 12;
constexpr Duration kEditButtonExit = 200ms;
// A fixed key lets setCanEdit find a running fade of the edit button and remove it before setting
// the alpha itself.
const QString kFadeKey = QStringLiteral("fade");
const QString kTurnKey = QStringLiteral("turn");

void fade(View* view, double alpha, AnimationCompletion completion = {}) {
    Animation animation = PLVPopUitl::PopAnimationFadeToValueAnimation(alpha);
    animation.completion = std::move(completion);
    view->addAnimation(kFadeKey, animation);
}

} // namespace

ShelfNaviBar::ShelfNaviBar() : View({0, 0, screenWidth(), kNavigationBarHeight}) {
    m_titleView = add<PLVTitleAnimatedView>(QRectF(60, 26, width() - 120, 32));
    m_titleView->setDefaultTitle(localized("StringBookShelfTitle"));
    m_titleView->resetDefaultTitle();

    const double margin = 4 * contentsScale();
    const QRectF left(margin, kStatusBarHeight, kButtonSize, kButtonSize);
    m_editButton = add<Button>(left);
    m_editButton->setName("shelf.edit");
    m_editButton->setImage(picture("bookshelf_edit_normal.png"));
    // The disabled look comes from editButtonAlpha, and the button's own dimming would add to it.
    m_editButton->setDimsWhenDisabled(false);

    m_cancelButton = add<Button>(left);
    m_cancelButton->setName("shelf.cancelEdit");
    m_cancelButton->setHidden(true);
    m_cancelButton->setAlpha(0);
    m_cancelIcon = m_cancelButton->add<LinesToCrossIcon>(QRectF(11, 11, 22, 22));

    // The margin is taken off twice because left already starts one margin in. At a width of 320
    // and a scale of 1 the button starts at 4 + 320 - 8 - 44 = 272 and ends at 316, as far from
    // the right edge as the edit button is from the left.
    m_moreButton = add<PLVPopSpringButton>(left.translated(width() - 2 * margin - kButtonSize, 0));
    m_moreButton->setName("shelf.more");
    m_moreButton->setImage(picture("titlebar_icon_more"));
    m_moreButton->setDimsWhenHighlighted(false);

    m_selectAllButton = add<PLVPopSpringButton>(QRectF(width() - 15 - 60, kStatusBarHeight, 60, kButtonSize));
    m_selectAllButton->setName("shelf.selectAll");
    m_selectAllButton->setFont(appFont(15));
    m_selectAllButton->setContentAlignment(Qt::AlignRight);
    m_selectAllButton->setHidden(true);
    m_selectAllButton->setAlpha(0);
    setOffersUnselectAll(false);
}

void ShelfNaviBar::setEditing(bool editing) {
    // This must come first, as showModeTitle picks its text by the flag.
    m_isEditing = editing;
    showModeTitle(false);
    m_cancelIcon->morph(editing);
    // On leaving, the button vanishes at once, and the fade merely brings its alpha back to 0 for
    // the next entry.
    m_selectAllButton->setHidden(!editing);
    fade(m_selectAllButton, editing ? 1 : 0);
    fade(m_moreButton, editing ? 0 : 1);
    if (editing)
        enterEditing();
    else
        leaveEditing();
}

// The two left buttons share a place, so each waits for the other to leave: a double tap must not toggle twice.
void ShelfNaviBar::enterEditing() {
    m_cancelButton->setHidden(false);
    m_cancelButton->setUserInteractionEnabled(false);
    fade(m_cancelButton, 1);

    m_editButton->addAnimation(
        kTurnKey, {.property = Property::Rotation, .to = std::numbers::pi / 2, .duration = kEditButtonExit});
    // It ignores whether the fade ran to its end and asks for the current mode: if edit mode was
    // left in the meantime, the edit button must stay visible.
    const auto handOver = [this](bool) {
        m_editButton->setHidden(m_isEditing);
        m_cancelButton->setUserInteractionEnabled(true);
    };
    m_editButton->addAnimation(
        kFadeKey, {.property = Property::Alpha, .to = 0, .duration = kEditButtonExit, .completion = handOver});
}

void ShelfNaviBar::leaveEditing() {
    m_editButton->setHidden(false);
    m_editButton->setUserInteractionEnabled(false);
    fade(m_cancelButton, 0, [this](bool) {
        // The same check the other way round: a return to edit mode during the fade keeps the
        // cancel button in place.
        m_cancelButton->setHidden(!m_isEditing);
        m_editButton->setUserInteractionEnabled(true);
    });

    // The shelf may have been emptied while editing, so the button returns to 0.3 instead of 1
    // when it is disabled.
    fade(m_editButton, editButtonAlpha());
    Animation turnBack = PLVPopUitl::PopAnimationSpringRotateLayerTo(0);
    turnBack.spring = Spring::withFeel({.bounciness = 15, .speed = 8});
    m_editButton->addAnimation(kTurnKey, turnBack);
}

double ShelfNaviBar::editButtonAlpha() const {
    return m_editButton->isEnabled() ? 1 : 0.3;
}

void ShelfNaviBar::setCanEdit(bool canEdit) {
    // ShelfView calls this at every update of its display. Without the early return a call that
    // changes nothing would cut a running fade short.
    if (canEdit == m_editButton->isEnabled())
        return;
    m_editButton->setEnabled(canEdit);
    // The edit button is faded out now and must not reappear. leaveEditing picks up the new
    // enabled state when it fades the button in.
    if (m_isEditing)
        return;
    m_editButton->removeAnimation(kFadeKey);
    m_editButton->setAlpha(editButtonAlpha());
}

void ShelfNaviBar::setOffersUnselectAll(bool offers) {
    m_selectAllButton->setTitle(localized(offers ? "StringBookshelfUnselectAll" : "StringBookshelfSelectAll"));
}

void ShelfNaviBar::showMessage(const QString& text) {
    if (!m_isEditing)
        m_titleView->updateTitle(text, kMessageFontSize);
}

void ShelfNaviBar::showDefaultTitle() {
    if (!m_isEditing)
        showModeTitle(true);
}

// The title view drops a change that comes while it rolls. A message can be spared, but a wrong title would stay.
void ShelfNaviBar::showModeTitle(bool animated) {
    if (m_titleView->isChangingTitle()) {
        // The retry asks for the mode again when it runs, so after a quick change back and forth
        // the last mode's title wins.
        m_titleRetry = after(50ms, this, [this, animated] { showModeTitle(animated); });
        return;
    }
    // A retry still waiting from an earlier call would otherwise roll the title in again, perhaps
    // over a message shown since.
    m_titleRetry.cancel();
    m_titleView->updateTitle(m_isEditing ? localized("StringBookShelfBooksEditingTitle") : m_titleView->defaultTitle(),
                             kTitleFontSize, animated);
}

} // namespace pelio
