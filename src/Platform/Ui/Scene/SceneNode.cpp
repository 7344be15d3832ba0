/*
 * Keeps the tree of things a scene shows: plain nodes, pictures, text and buttons. Each node
 * places itself in its parent by position, rotation, scale and anchor; visit walks the tree to
 * draw it, and hitTest walks the same order backwards to find what a touch meets. Changes go
 * through setters that ask the director for a redraw, which happens only while the node is in the
 * running scene. Actions are held by the director's ActionManager and not by the nodes, so a node
 * takes its own out when it goes. Space is y up, so whatever draws pictures or text flips the
 * painter back first.
 */
#include "Platform/Ui/Scene/SceneNode.h"

#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Scene/Director.h"
#include "Platform/Ui/Scene/SceneAction.h"
#include "Platform/Ui/Screen.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace pelio::scene {

namespace {

// Grows with each child added anywhere, so that among equal z the one added last is drawn in
// front.
int nextArrival = 0;

// A picture of 100 by 60 pixels at ratio 2 measures 50 by 30 points.
QSizeF pointSizeOf(const QImage& image) {
    if (image.isNull())
        return {};
    return QSizeF(image.width(), image.height()) / image.devicePixelRatio();
}

} // namespace

// --- Node ---

Node::Node() = default;

Node::~Node() {
    // Asks for an existing director, since the shared one would be made anew if a node outlived
    // it.
    if (Director::existing())
        Director::existing()->actions().removeAll(this);
    if (m_parent)
        m_parent->m_children.removeOne(this);
    // QObject deletes the children after this destructor, when m_children is already gone. Without
    // a parent they do not try to take themselves out of it.
    for (Node* child : std::as_const(m_children))
        child->m_parent = nullptr;
}

void Node::addChild(Node* child, int z) {
    if (!child || child == this)
        return;
    // A child that moves here leaves its former list first, or it would be drawn by both parents.
    // Its actions are kept.
    if (child->m_parent)
        child->detach();
    // Ownership follows the tree: deleting a node deletes what is below it.
    child->QObject::setParent(this);
    child->m_parent = this;
    child->m_z = z;
    child->m_arrival = ++nextArrival;
    m_children.append(child);
    childrenChanged();
    setNeedsDisplay();
}

void Node::addChild(Node* child, int z, const QString& name) {
    // Named before it is added, so that childrenChanged already sees the name.
    if (child)
        child->setName(name);
    addChild(child, z);
}

// Cuts the node out of the drawn tree only. Its actions stay with the manager, and the QObject
// parent does not change until addChild sets a new one.
void Node::detach() {
    if (!m_parent)
        return;
    Node* former = m_parent;
    former->setNeedsDisplay();
    former->m_children.removeOne(this);
    m_parent = nullptr;
    former->childrenChanged();
}

void Node::removeFromParent() {
    detach();
    stopAllActions();
    // Deleted later, so that a node may remove itself from within its own touch handler or action.
    deleteLater();
}

void Node::removeAllChildren() {
    // Copied, because each removal takes the child out of m_children.
    const QList<Node*> children = m_children;
    for (Node* child : children)
        child->removeFromParent();
}

// Sorts a copy by z and then by arrival. As this happens at each drawing and hit test, setZOrder
// only has to store its number.
QList<Node*> Node::childrenInDrawingOrder() const {
    QList<Node*> ordered = m_children;
    std::stable_sort(ordered.begin(), ordered.end(), [](const Node* a, const Node* b) {
        return a->m_z != b->m_z ? a->m_z < b->m_z : a->m_arrival < b->m_arrival;
    });
    return ordered;
}

// Looks through the direct children first and only then goes deeper, so a near match wins over one
// further down in an earlier branch.
Node* Node::childByName(const QString& name, bool recursive) const {
    for (Node* child : m_children)
        if (child->name() == name)
            return child;
    if (recursive)
        for (Node* child : m_children)
            if (Node* found = child->childByName(name, true))
                return found;
    return nullptr;
}

// Climbs to the top of the tree. Gives null when that is not a Scene, as for a node not yet added
// to one.
Scene* Node::scene() const {
    const Node* node = this;
    while (node->m_parent)
        node = node->m_parent;
    return dynamic_cast<Scene*>(const_cast<Node*>(node));
}

// Decides whether the node's actions move and whether its changes cause a redraw.
bool Node::isRunning() const {
    Director* director = Director::existing();
    Scene* root = scene();
    return director && root && director->runningScene() == root;
}

void Node::setPosition(QPointF position) {
    if (position == m_position)
        return;
    m_position = position;
    setNeedsDisplay();
}

void Node::setAnchorPoint(QPointF anchor) {
    m_anchor = anchor;
    setNeedsDisplay();
}

void Node::setContentSize(QSizeF size) {
    m_size = size;
    setNeedsDisplay();
}

void Node::setZOrder(int z) {
    m_z = z;
    setNeedsDisplay();
}

void Node::setScale(double x, double y) {
    if (x == m_scaleX && y == m_scaleY)
        return;
    m_scaleX = x;
    m_scaleY = y;
    setNeedsDisplay();
}

void Node::setRotation(double degrees) {
    if (degrees == m_rotation)
        return;
    m_rotation = degrees;
    setNeedsDisplay();
}

// Each call is applied before those already made, so a point passes through them from the last to
// the first: anchor to the origin, scale, turn, move. For a size of 100 by 50, a centred anchor,
// scale 2 and position (200, 100), the corner (0, 0) becomes (-50, -25), then (-100, -50), then
// (100, 50).
QTransform Node::nodeToParent() const {
    QTransform transform;
    transform.translate(m_position.x(), m_position.y());
    if (m_rotation != 0)
        transform.rotate(-m_rotation); // y goes up, so a negative angle turns clockwise on the screen
    transform.scale(m_scaleX, m_scaleY);
    transform.translate(-m_anchor.x() * m_size.width(), -m_anchor.y() * m_size.height());
    return transform;
}

QTransform Node::nodeToScene() const {
    QTransform transform = nodeToParent();
    // Stops short of the root, so the result is in the scene's own coordinates and the scene's own
    // placement does not enter.
    for (const Node* node = m_parent; node && node->m_parent; node = node->m_parent)
        transform *= node->nodeToParent();
    return transform;
}

QPointF Node::convertFromScene(QPointF point) const {
    return nodeToScene().inverted().map(point);
}

// The upright box around the node in its parent's space; for a turned node it is larger than the
// node itself.
QRectF Node::boundingBox() const {
    return nodeToParent().mapRect(QRectF(QPointF(), m_size));
}

QRectF Node::sceneBox() const {
    return nodeToScene().mapRect(QRectF(QPointF(), m_size));
}

void Node::setOpacity(double opacity) {
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    setNeedsDisplay();
}

void Node::setVisible(bool visible) {
    if (visible == m_visible)
        return;
    m_visible = visible;
    setNeedsDisplay();
}

void Node::setColor(const QColor& color) {
    m_color = color;
    setNeedsDisplay();
}

void Node::setAdditive(bool additive) {
    m_additive = additive;
    setNeedsDisplay();
}

// Makes the director if there is none yet, unlike the calls that stop or count actions. The
// manager owns the action, so the returned pointer holds only as long as the action is kept there.
Action* Node::runAction(std::unique_ptr<Action> action) {
    return Director::shared().actions().add(this, std::move(action));
}

void Node::stopAllActions() {
    if (Director::existing())
        Director::existing()->actions().removeAll(this);
}

void Node::stopAction(Action* action) {
    if (Director::existing())
        Director::existing()->actions().remove(action);
}

int Node::numberOfRunningActions() const {
    return Director::existing() ? Director::existing()->actions().count(this) : 0;
}

bool Node::isTouchable() const {
    return m_takesTouches;
}

// Goes from front to back: children of z 0 and above, the node itself, then the children behind
// it. The first one that takes touches wins. A hidden node hides its whole branch from touches,
// and a clipping one lets through nothing outside its box. Opacity plays no part.
Node* Node::hitTest(QPointF scenePoint) {
    if (!m_visible)
        return nullptr;
    if (clipsChildren() && !containsScenePoint(scenePoint))
        return nullptr;
    const QList<Node*> ordered = childrenInDrawingOrder();
    for (auto it = ordered.crbegin(); it != ordered.crend(); ++it)
        if ((*it)->m_z >= 0)
            if (Node* hit = (*it)->hitTest(scenePoint))
                return hit;
    if (isTouchable() && containsScenePoint(scenePoint))
        return this;
    for (auto it = ordered.crbegin(); it != ordered.crend(); ++it)
        if ((*it)->m_z < 0)
            if (Node* hit = (*it)->hitTest(scenePoint))
                return hit;
    return nullptr;
}

bool Node::containsScenePoint(QPointF scenePoint) const {
    bool invertible = false;
    const QPointF local = nodeToScene().inverted(&invertible).map(scenePoint);
    // A node scaled to 0 has no inverse, and Qt then gives the identity, which would map the point
    // to itself. The flag makes such a node contain nothing.
    return invertible && QRectF(QPointF(), m_size).contains(local);
}

void Node::visit(QPainter& painter) {
    if (!m_visible)
        return;
    painter.save();
    painter.setTransform(nodeToParent(), true);
    const QList<Node*> ordered = childrenInDrawingOrder();
    auto behind = ordered.cbegin();
    // Set before any child is drawn, so it cuts those behind the node as well as those in front.
    if (clipsChildren())
        painter.setClipRect(QRectF(QPointF(), m_size), Qt::IntersectClip);
    // The iterator stops at the first child of z 0 or above, and the loop after the node's own
    // drawing goes on from there.
    for (; behind != ordered.cend() && (*behind)->m_z < 0; ++behind)
        (*behind)->visit(painter);
    if (m_opacity > 0) {
        painter.save();
        // Opacity and blending belong to the node's own drawing: they replace the painter's values
        // and are restored before the next children. A half transparent parent does not fade its
        // children.
        painter.setOpacity(m_opacity);
        if (m_additive)
            painter.setCompositionMode(QPainter::CompositionMode_Plus);
        draw(painter);
        painter.restore();
    }
    for (; behind != ordered.cend(); ++behind)
        (*behind)->visit(painter);
    painter.restore();
}

// A node outside the running scene asks for nothing, so a tree can be built or changed off screen
// without causing redraws.
void Node::setNeedsDisplay() {
    if (Director* director = Director::existing(); director && director->runningScene() && isRunning())
        director->sceneChanged();
}

// Draws a picture upright into a box of y-up space. The source, if given, is in the picture's
// pixels; a null one means the whole picture.
void Node::drawImage(QPainter& painter, const QRectF& target, const QImage& image, const QRectF& source) {
    if (image.isNull() || target.isEmpty())
        return;
    painter.save();
    // With y going up, bottom() is the larger y and so the upper edge as seen. The flip then makes
    // y run down from there, as the picture's rows do.
    painter.translate(target.left(), target.bottom());
    painter.scale(1, -1);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF upright(0, 0, target.width(), target.height());
    if (source.isNull())
        painter.drawImage(upright, image);
    else
        painter.drawImage(upright, image, source);
    painter.restore();
}

// --- ColorNode, Scene ---

ColorNode::ColorNode(const QColor& fill, QSizeF size) : m_fill(fill) {
    setContentSize(size);
}

void ColorNode::setFill(const QColor& fill) {
    m_fill = fill;
    setNeedsDisplay();
}

void ColorNode::draw(QPainter& painter) {
    if (m_fill.alpha() > 0)
        painter.fillRect(QRectF(QPointF(), contentSize()), m_fill);
}

Scene::Scene() {
    setContentSize(screenBounds().size());
}

// --- Sprite ---

Sprite* Sprite::create(const QString& nameOrPath) {
    // The sprite belongs to no one until addChild gives it a parent.
    return new Sprite(TextureCache::shared().image(nameOrPath));
}

Sprite::Sprite(const QImage& texture) {
    setAnchorPoint({0.5, 0.5});
    setTexture(texture);
}

void Sprite::setTexture(const QImage& texture, bool resize) {
    m_texture = texture;
    // The tinted copy was made from the old picture.
    m_tinted = {};
    // Frame animations pass false here and keep the box they have.
    if (resize)
        setContentSize(pointSizeOf(texture));
    setNeedsDisplay();
}

void Sprite::draw(QPainter& painter) {
    if (m_texture.isNull())
        return;
    const QColor tint = color();
    // Multiplying by white changes nothing, so the picture is drawn as it is, without a copy.
    if (tint == Qt::white) {
        drawImage(painter, QRectF(QPointF(), contentSize()), m_texture);
        return;
    }
    // The tinted copy is kept until the colour or the picture changes, so a still sprite is not
    // tinted at each drawing.
    if (m_tinted.isNull() || m_tintedWith != tint) {
        m_tinted = m_texture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter tinting(&m_tinted);
        tinting.setCompositionMode(QPainter::CompositionMode_Multiply);
        tinting.fillRect(QRectF(QPointF(), pointSizeOf(m_tinted)), tint);
        // The fill also coloured the transparent parts. Keeping only what the original covers
        // gives the picture its own alpha back.
        tinting.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        tinting.drawImage(QPointF(), m_texture);
        m_tintedWith = tint;
    }
    drawImage(painter, QRectF(QPointF(), contentSize()), m_tinted);
}

// --- NineSlice ---

NineSlice::NineSlice(const QImage& texture, double left, double right, double top, double bottom)
    : m_texture(texture), m_left(left), m_right(right), m_top(top), m_bottom(bottom) {
    setAnchorPoint({0.5, 0.5});
    setContentSize(pointSizeOf(texture));
}

// Cuts the picture into three by three cells and draws each into its place: corners keep their
// size, edges stretch one way and the middle both. Borders are given as shares of the picture's
// size.
void NineSlice::draw(QPainter& painter) {
    if (m_texture.isNull() || contentSize().isEmpty())
        return;
    if (isStretchable(m_texture)) {
        // A picture that names its own borders keeps those.
        painter.save();
        painter.translate(0, height());
        painter.scale(1, -1);
        drawPicture(painter, QRectF(QPointF(), contentSize()), m_texture);
        painter.restore();
        return;
    }
    const QSizeF picture = pointSizeOf(m_texture);
    const double ratio = m_texture.devicePixelRatio();
    const QSizeF size = contentSize();
    // Borders in points; a box smaller than its borders shrinks them alike.
    double left = picture.width() * m_left, right = picture.width() * m_right;
    double top = picture.height() * m_top, bottom = picture.height() * m_bottom;
    // Leaves at least a fiftieth of the picture for the middle. Borders of 0.6 and 0.6 on a width
    // of 100 make 120, so both are cut to 49.
    if (left + right > picture.width() * 0.98) {
        const double keep = picture.width() * 0.98 / (left + right);
        left *= keep;
        right *= keep;
    }
    if (top + bottom > picture.height() * 0.98) {
        const double keep = picture.height() * 0.98 / (top + bottom);
        top *= keep;
        bottom *= keep;
    }
    // Borders of 20 and 20 points in a box 30 wide shrink by 0.75 to 15 each. The tiny minimum
    // avoids a division by zero when there are no borders.
    const double shrinkX = std::min(1.0, size.width() / std::max(1e-6, left + right));
    const double shrinkY = std::min(1.0, size.height() / std::max(1e-6, top + bottom));
    // Cuts fall on whole pixels, so that no cell takes in half of a neighbour's pixel: at ratio 2,
    // 10.3 points become 10.5, which is 21 pixels.
    auto toPixel = [ratio](double points) { return std::round(points * ratio) / ratio; };
    left = toPixel(left);
    right = toPixel(right);
    top = toPixel(top);
    bottom = toPixel(bottom);
    const double sourceX[] = {0, left, picture.width() - right, picture.width()};
    const double sourceY[] = {0, top, picture.height() - bottom, picture.height()};
    const double targetX[] = {0, left * shrinkX, size.width() - right * shrinkX, size.width()};
    const double targetY[] = {0, top * shrinkY, size.height() - bottom * shrinkY, size.height()};
    painter.save();
    painter.translate(0, size.height());
    painter.scale(1, -1);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            // The painter takes the source in pixels and the target in points, hence the ratio on
            // one side only.
            const QRectF source(QPointF(sourceX[column], sourceY[row]) * ratio,
                                QPointF(sourceX[column + 1], sourceY[row + 1]) * ratio);
            const QRectF target(QPointF(targetX[column], targetY[row]), QPointF(targetX[column + 1], targetY[row + 1]));
            // A missing border or a box with no room for the middle leaves cells without size,
            // which are skipped.
            if (source.width() > 0 && source.height() > 0 && target.width() > 0 && target.height() > 0)
                painter.drawImage(target, m_texture, source);
        }
    painter.restore();
}

// --- TextNode ---

TextNode::TextNode(const QString& text, const QFont& font, QSizeF dimensions, Qt::Alignment alignment)
    : m_text(text), m_font(font), m_dimensions(dimensions), m_alignment(alignment) {
    setAnchorPoint({0.5, 0.5});
    relayout();
}

void TextNode::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    relayout();
}

void TextNode::setFont(const QFont& font) {
    m_font = font;
    relayout();
}

void TextNode::setDimensions(QSizeF dimensions) {
    m_dimensions = dimensions;
    relayout();
}

void TextNode::setAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    // Alignment does not affect the size, so a redraw is enough and no new layout is needed.
    setNeedsDisplay();
}

void TextNode::setTextColor(const QColor& color) {
    m_textColor = color;
    setNeedsDisplay();
}

void TextNode::setShadow(const QColor& color, QPointF offset, double blur) {
    m_shadowColor = color;
    m_shadowOffset = offset;
    m_shadowBlur = blur;
    setNeedsDisplay();
}

// The width makes the text wrap; the tall rectangle merely gives the lines room to be measured.
double TextNode::measuredHeight(const QString& text, const QFont& font, double width) {
    const QFontMetricsF metrics(font);
    return metrics.boundingRect(QRectF(0, 0, width, 2000), Qt::TextWordWrap, text).height();
}

// A text too long for its box shrinks a little, and is then cut at the box.
QFont TextNode::drawnFont() const {
    QFont font = m_font;
    // Only a box fixed both ways can be too small; otherwise the size was measured from the text.
    if (m_dimensions.width() > 0 && m_dimensions.height() > 0) {
        const QSizeF size = contentSize();
        const int smallest = static_cast<int>(m_font.pixelSize() * kSmallestShrink);
        // Goes down one pixel at a time, measuring again at each size. The half point of tolerance
        // keeps rounding from shrinking a text that fits. The font needs a size in pixels: one set
        // in points reports -1 and is left as it is.
        while (font.pixelSize() > smallest && measuredHeight(m_text, font, size.width()) > size.height() + 0.5)
            font.setPixelSize(font.pixelSize() - 1);
    }
    return font;
}

// A dimension of 0 or less is taken from the text. With neither set, the box is one line wide and
// high; with a width of 120 alone, the height is that of the text wrapped at 120. Sizes are
// rounded up, so the text is not wrapped for want of a fraction.
void TextNode::relayout() {
    const QFontMetricsF metrics(m_font);
    QSizeF size = m_dimensions;
    if (size.width() <= 0)
        size.setWidth(std::ceil(metrics.horizontalAdvance(m_text)));
    if (size.height() <= 0)
        size.setHeight(m_dimensions.width() > 0 ? std::ceil(measuredHeight(m_text, m_font, size.width()))
                                                : std::ceil(metrics.height()));
    setContentSize(size);
}

void TextNode::draw(QPainter& painter) {
    if (m_text.isEmpty())
        return;
    const QSizeF size = contentSize();
    int flags = Qt::TextWordWrap;
    // A direction that the alignment leaves open is centred.
    flags |=
        (m_alignment & Qt::AlignHorizontal_Mask) ? int(m_alignment & Qt::AlignHorizontal_Mask) : int(Qt::AlignHCenter);
    flags |= (m_alignment & Qt::AlignVertical_Mask) ? int(m_alignment & Qt::AlignVertical_Mask) : int(Qt::AlignVCenter);
    const QRectF box(QPointF(), size);
    const QFont font = drawnFont();
    painter.save();
    painter.translate(0, size.height());
    painter.scale(1, -1);
    painter.setFont(font);
    // Two points of margin let strokes that reach past the box show. The shadow is cut at the same
    // edge.
    painter.setClipRect(box.adjusted(-2, -2, 2, 2), Qt::IntersectClip);
    if (m_shadowColor.alpha() > 0) {
        painter.setPen(m_shadowColor);
        // The shadow's offset goes up and right in scene measures, which is down the page here.
        painter.drawText(box.translated(m_shadowOffset.x(), -m_shadowOffset.y()), flags, m_text);
    }
    painter.setPen(m_textColor);
    painter.drawText(box, flags, m_text);
    painter.restore();
}

// --- ButtonNode ---

ButtonNode::ButtonNode(const QImage& normal, const QString& title) : m_title(new TextNode(title, appFont(14))) {
    setAnchorPoint({0.5, 0.5});
    setTakesTouches(true);
    m_backgrounds[int(State::Normal)] = normal;
    // The title is a child in front of the background, so it is drawn, moved and deleted with the
    // button.
    addChild(m_title, 1);
    fitSize();
}

void ButtonNode::setBackground(State state, const QImage& image) {
    m_backgrounds[int(state)] = image;
    // The normal picture may decide the button's size, so it is fitted again.
    fitSize();
    setNeedsDisplay();
}

QImage ButtonNode::background(State state) const {
    return m_backgrounds[int(state)];
}

// Disabled comes before highlighted, and highlighted before selected. A state without its own
// picture falls back to the normal one, so a selected button that is pressed shows the normal
// picture if it has none for highlighted.
QImage ButtonNode::shownBackground() const {
    const QImage& normal = m_backgrounds[int(State::Normal)];
    auto orNormal = [&](State state) {
        const QImage& image = m_backgrounds[int(state)];
        return image.isNull() ? normal : image;
    };
    if (!m_enabled)
        return orNormal(State::Disabled);
    if (m_highlighted)
        return orNormal(State::Highlighted);
    if (m_selected)
        return orNormal(State::Selected);
    return normal;
}

void ButtonNode::setTitle(const QString& title) {
    m_title->setText(title);
    fitSize();
}

QString ButtonNode::title() const {
    return m_title->text();
}

void ButtonNode::setEnabled(bool enabled) {
    m_enabled = enabled;
    // Takes back the look of a press under way. If the finger is then lifted, click finds the
    // button disabled and does nothing.
    if (!enabled)
        m_highlighted = false;
    setNeedsDisplay();
}

void ButtonNode::setSelected(bool selected) {
    m_selected = selected;
    setNeedsDisplay();
}

void ButtonNode::setPreferredSize(QSizeF size) {
    m_preferredSize = size;
    fitSize();
}

void ButtonNode::click() {
    if (m_enabled && m_action)
        m_action();
}

// A disabled button is passed over by hitTest, so the touch can reach whatever lies behind it.
bool ButtonNode::isTouchable() const {
    return Node::isTouchable() && m_enabled;
}

bool ButtonNode::touchBegan(QPointF) {
    m_highlighted = true;
    setNeedsDisplay();
    // Claims the touch, so that its later moves and its end come to this button.
    return true;
}

// The highlight follows the finger, going out when it leaves the button and coming back when it
// returns.
void ButtonNode::touchMoved(QPointF scenePoint) {
    const bool inside = containsScenePoint(scenePoint);
    if (inside != m_highlighted) {
        m_highlighted = inside;
        setNeedsDisplay();
    }
}

void ButtonNode::touchEnded(QPointF scenePoint) {
    // Cleared before the action runs, so the action finds the button already released. Lifting the
    // finger outside only ends the press.
    m_highlighted = false;
    setNeedsDisplay();
    if (containsScenePoint(scenePoint)) {
        // The action may remove the button: keep it until the event is over.
        QPointer<ButtonNode> self(this);
        click();
        if (self)
            self->setNeedsDisplay();
    }
}

// Reached when a scroller takes over the drag, for instance: the look is reset and the action does
// not run.
void ButtonNode::touchCancelled() {
    m_highlighted = false;
    setNeedsDisplay();
}

// Takes the preferred size, else that of the normal picture, else that of the title. A size with
// either side at 0 counts as not given. The title is then centred, which its own middle anchor
// makes a matter of setting its position to half the size.
void ButtonNode::fitSize() {
    QSizeF size = m_preferredSize;
    if (size.isEmpty())
        size = pointSizeOf(m_backgrounds[int(State::Normal)]);
    if (size.isEmpty() && !m_title->text().isEmpty())
        size = m_title->contentSize();
    setContentSize(size);
    m_title->setPosition(size.width() / 2, size.height() / 2);
}

void ButtonNode::draw(QPainter& painter) {
    drawImage(painter, QRectF(QPointF(), contentSize()), shownBackground());
}

// --- ClippingNode ---

ClippingNode::ClippingNode(QSizeF size) {
    // This size is the window: what visit and hitTest measure against when a node clips its
    // children.
    setContentSize(size);
}

} // namespace pelio::scene
