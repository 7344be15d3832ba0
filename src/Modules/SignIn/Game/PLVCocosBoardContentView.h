#pragma once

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

private:
    scene::TextNode* m_title;
    scene::TextNode* m_content;
};

} // namespace pelio
