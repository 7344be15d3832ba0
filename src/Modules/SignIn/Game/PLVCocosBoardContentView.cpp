/*
 * Lays a title line over a notice text and drives both labels as a pair, so that text, opacity and
 * fades reach the two together. The tap button is optional and made on request; a tap looks up the
 * delegate at that moment, so the delegate may be set before or after the button.
 */
#include "Modules/SignIn/Game/PLVCocosBoardContentView.h"

#include "Modules/SignIn/Game/SignInFonts.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Scene/Director.h"
#include "Platform/Ui/Scene/SceneAction.h"

namespace pelio {

using namespace scene;

namespace {
constexpr double kFadeSeconds = 0.5;
const QColor kBoardInk(0x47, 0x2e, 0x1e);
} // namespace

PLVCocosBoardContentView::PLVCocosBoardContentView(QSizeF size) {
    setContentSize(size);
    const double w = size.width();
    const double h = size.height();
    m_title = add(new TextNode(localized("StringSignInBoardTitle"), signInDisplayFont(16), {w, 20}, Qt::AlignCenter));
    m_title->setAnchorPoint({0, 0});
    m_title->setPosition(0, h - 36);
    m_title->setTextColor(Qt::white);
    m_title->setShadow(kBoardInk, {0.3, 0.3}, 0.5);
    // The text keeps ten points from either edge and stays on the board, shrinking to fit; it is not outlined, since an
    // outline as wide as the board would hide it.
    m_content =
        add(new TextNode(localized("StringSignInBoardDefault"), signInDisplayFont(16), {w - 20, 46}, Qt::AlignCenter));
    m_content->setAnchorPoint({0, 0});
    m_content->setPosition(10, 4);
    m_content->setTextColor(kBoardInk);
    m_content->setShadow(Qt::white, {0.3, 0.3}, 0.5);
}

void PLVCocosBoardContentView::setTexts(const QString& title, const QString& content) {
    m_title->setText(title);
    m_content->setText(content);
}

// The completion belongs to the animated path only: with animate false both labels jump to the
// value and it is not run.
void PLVCocosBoardContentView::setOpacityEx(double opacity, bool animate, std::function<void()> completed) {
    setOpacity(opacity);
    if (!animate) {
        m_title->stopAllActions();
        m_content->stopAllActions();
        m_title->setOpacity(opacity);
        m_content->setOpacity(opacity);
        return;
    }
    // A fade still under way has to stop first, or it would go on writing its own opacity against
    // the new one.
    m_title->stopAllActions();
    m_content->stopAllActions();
    // Only the title's sequence carries the completion, so it runs once and not once for each
    // label; both fades last equally long.
    m_title->runAction(sequence(fadeTo(kFadeSeconds, opacity), call([completed] {
                                    if (completed)
                                        completed();
                                })));
    m_content->runAction(fadeTo(kFadeSeconds, opacity));
}

// A second call keeps the button already made.
void PLVCocosBoardContentView::initPressBtn() {
    if (m_btn)
        return;
    m_btn = add(new ButtonNode(TextureCache::shared().image("board")));
    m_btn->setPreferredSize(contentSize());
    m_btn->setAnchorPoint({0, 0});
    m_btn->setPosition(10, 0);
    m_btn->onClick([this] { pressBtn(); });
}

void PLVCocosBoardContentView::pressBtn() {
    if (m_delegate)
        m_delegate->pressOperationBoardContent();
}

} // namespace pelio
