#pragma once

#include "Modules/SignIn/Game/SignInDelegates.h"
#include "Platform/Ui/Scene/SceneNode.h"

namespace pelio {

// One text block of the notice board: a title line over the notice itself. Fading it fades both labels; the node's
// own opacity does not reach them.
class PLVCocosBoardContentView : public scene::Node {
public:
    explicit PLVCocosBoardContentView(QSizeF size);

    scene::TextNode* titleEx() const { return m_title; }
    scene::TextNode* contentEx() const { return m_content; }
    void setTexts(const QString& title, const QString& content);
    // Animated, both labels fade in half a second and the completion runs at the end; otherwise they change at once.
    void setOpacityEx(double opacity, bool animate, std::function<void()> completed = {});
    // Gives the block a tap area of its own size on the board's picture; a tap goes to the delegate, when there is one.
    void initPressBtn();
    void pressBtn();
    scene::ButtonNode* btn() const { return m_btn; }
    void setDelegate(PLVBoardContentViewProtocol* delegate) { m_delegate = delegate; }

private:
    scene::TextNode* m_title;
    scene::TextNode* m_content;
    scene::ButtonNode* m_btn = nullptr;
    PLVBoardContentViewProtocol* m_delegate = nullptr;
};

} // namespace pelio
