#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QTransform>

#include <functional>
#include <memory>

class QPainter;

namespace pelio::scene {

class Action;
class Scene;

// A thing in an animated scene. Measures are points with the origin at the bottom left corner and y going up; the
// position is where the anchor point lies in the parent, whose own origin is the bottom left corner of its content.
// Rotation is in degrees, clockwise. Higher z is drawn above, equal z in the order of adding, and a child with negative
// z behind its parent. Opacity belongs to the node alone: its children keep their own.
//
// A node is made with `new` and belongs to the node it was first added to, like a view: `detach` takes it out of the
// tree and keeps it for adding again, `removeFromParent` also deletes it. Hold nodes in QPointer.
class Node : public QObject {
public:
    Node();
    ~Node() override;

    // --- Tree ---

    template <class T>
    T* add(T* child, int z = 0) {
        addChild(child, z);
        return child;
    }
    void addChild(Node* child, int z = 0);
    void addChild(Node* child, int z, const QString& name);
    void detach();           // out of the tree, kept by its former parent
    void removeFromParent(); // out of the tree, its actions stopped, deleted later
    void removeAllChildren();
    Node* parent() const { return m_parent; }
    const QList<Node*>& children() const { return m_children; }
    QList<Node*> childrenInDrawingOrder() const;
    Node* childByName(const QString& name, bool recursive = true) const;
    Scene* scene() const;   // the scene at the root of the tree, if any
    bool isRunning() const; // in the tree of the director's running scene

    QString name() const { return objectName(); }
    void setName(const QString& name) { setObjectName(name); }

    // --- Geometry ---

    QPointF position() const { return m_position; }
    void setPosition(QPointF position);
    void setPosition(double x, double y) { setPosition(QPointF(x, y)); }
    double x() const { return m_position.x(); }
    double y() const { return m_position.y(); }
    QPointF anchorPoint() const { return m_anchor; }
    void setAnchorPoint(QPointF anchor);
    QSizeF contentSize() const { return m_size; }
    virtual void setContentSize(QSizeF size);
    double width() const { return m_size.width(); }
    double height() const { return m_size.height(); }
    int zOrder() const { return m_z; }
    void setZOrder(int z);
    double scaleX() const { return m_scaleX; }
    double scaleY() const { return m_scaleY; }
    double scale() const { return m_scaleX; }
    void setScale(double scale) { setScale(scale, scale); }
    void setScale(double x, double y);
    double rotation() const { return m_rotation; }
    void setRotation(double degrees);

    // From this node's content to its parent's, and to the scene's.
    QTransform nodeToParent() const;
    QTransform nodeToScene() const;
    QPointF convertToScene(QPointF point) const { return nodeToScene().map(point); }
    QPointF convertFromScene(QPointF point) const;
    QRectF boundingBox() const; // in the parent
    QRectF sceneBox() const;    // in the scene

    // --- Look ---

    double opacity() const { return m_opacity; }
    virtual void setOpacity(double opacity);
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    // Multiplies what the node draws.
    QColor color() const { return m_color; }
    virtual void setColor(const QColor& color);
    // Adds what the node draws to what lies under it, for glows.
    bool isAdditive() const { return m_additive; }
    void setAdditive(bool additive);

    // --- Actions, stepped by the director while the node is in the running scene ---

    Action* runAction(std::unique_ptr<Action> action);
    void stopAllActions();
    void stopAction(Action* action);
    int numberOfRunningActions() const;

    // --- Touches ---

    // Whether touches that hit this node stop here. Only nodes that take touches are hit.
    bool takesTouches() const { return m_takesTouches; }
    void setTakesTouches(bool takes) { m_takesTouches = takes; }
    virtual bool isTouchable() const; // takes touches now
    // The frontmost node under a point of the scene that takes touches, or null.
    Node* hitTest(QPointF scenePoint);
    virtual bool containsScenePoint(QPointF scenePoint) const;
    // Return false to let the touch go on to what lies behind.
    virtual bool touchBegan(QPointF /*scenePoint*/) { return true; }
    virtual void touchMoved(QPointF /*scenePoint*/) {}
    virtual void touchEnded(QPointF /*scenePoint*/) {}
    virtual void touchCancelled() {}

    // --- Drawing ---

    // Draws this node and its children; the painter maps the node's parent content, y up, to the view.
    void visit(QPainter& painter);
    void setNeedsDisplay();

protected:
    // Draws in the node's content, y up: the rectangle (0, 0, width, height).
    virtual void draw(QPainter& /*painter*/) {}
    // Whether the node may clip its children to its content.
    virtual bool clipsChildren() const { return false; }
    virtual void childrenChanged() {}

    // Draws a picture into a rectangle of the content (y up), upright.
    static void drawImage(QPainter& painter, const QRectF& target, const QImage& image, const QRectF& source = {});

private:
    void sortIfNeeded() const;

    Node* m_parent = nullptr;
    QList<Node*> m_children;
    QPointF m_position;
    QPointF m_anchor{0, 0};
    QSizeF m_size;
    double m_scaleX = 1;
    double m_scaleY = 1;
    double m_rotation = 0;
    double m_opacity = 1;
    QColor m_color = Qt::white;
    int m_z = 0;
    int m_arrival = 0;
    bool m_visible = true;
    bool m_additive = false;
    bool m_takesTouches = false;
};

// Fills its content with a colour; with a clear colour it only holds its children.
class ColorNode : public Node {
public:
    explicit ColorNode(const QColor& fill = Qt::transparent, QSizeF size = {});
    QColor fill() const { return m_fill; }
    void setFill(const QColor& fill);

protected:
    void draw(QPainter& painter) override;

private:
    QColor m_fill;
};

// The root of a tree that the director shows. Its content is the view's size.
class Scene : public ColorNode {
public:
    Scene();
    // Tells the scene that it has become the one on screen, or is no longer.
    virtual void onEnter() {}
    virtual void onExit() {}
    // A key that no view over the scene took, offered while the scene runs; true when the scene used it.
    virtual bool keyPressed(Qt::Key /*key*/) { return false; }
};

// A picture, as large as its texture in points, anchored at its centre.
class Sprite : public Node {
public:
    // A picture name of the app (with or without ".png" or "@2x"), or an absolute path.
    static Sprite* create(const QString& nameOrPath);
    explicit Sprite(const QImage& texture = {});

    QImage texture() const { return m_texture; }
    // Keeps the content size unless `resize`.
    void setTexture(const QImage& texture, bool resize = true);
    bool hasTexture() const { return !m_texture.isNull(); }

protected:
    void draw(QPainter& painter) override;

private:
    QImage m_texture;
    QImage m_tinted;
    QColor m_tintedWith;
};

// A picture stretched to the content size with its borders kept; margins are shares of the picture.
class NineSlice : public Node {
public:
    NineSlice(const QImage& texture, double left, double right, double top, double bottom);
    const QImage& texture() const { return m_texture; }

protected:
    void draw(QPainter& painter) override;

private:
    QImage m_texture;
    double m_left, m_right, m_top, m_bottom;
};

// A text in a box. Without dimensions the box fits the text on one line.
class TextNode : public Node {
public:
    TextNode(const QString& text, const QFont& font, QSizeF dimensions = {},
             Qt::Alignment alignment = Qt::AlignHCenter);

    QString text() const { return m_text; }
    void setText(const QString& text);
    QFont font() const { return m_font; }
    void setFont(const QFont& font);
    void setDimensions(QSizeF dimensions);
    void setAlignment(Qt::Alignment alignment);
    void setTextColor(const QColor& color);
    QColor textColor() const { return m_textColor; }
    void setShadow(const QColor& color, QPointF offset, double blur);

    // The height that a text needs in a width.
    static double measuredHeight(const QString& text, const QFont& font, double width);
    // The font the text is drawn in: its own, or a little smaller where the text would not fit its box.
    QFont drawnFont() const;

protected:
    void draw(QPainter& painter) override;

private:
    static constexpr double kSmallestShrink = 0.7;

    void relayout();

    QString m_text;
    QFont m_font;
    QSizeF m_dimensions;
    Qt::Alignment m_alignment;
    QColor m_textColor = Qt::white;
    QColor m_shadowColor = Qt::transparent;
    QPointF m_shadowOffset;
    double m_shadowBlur = 0;
};

// A button made of pictures per state, with an optional title. It is as large as its normal picture unless given a
// size, takes touches while enabled and acts when a touch that began on it ends on it.
class ButtonNode : public Node {
public:
    enum class State { Normal, Highlighted, Disabled, Selected };

    explicit ButtonNode(const QImage& normal = {}, const QString& title = {});

    void setBackground(State state, const QImage& image);
    QImage background(State state) const;
    QImage shownBackground() const;
    void setTitle(const QString& title);
    QString title() const;
    TextNode* titleLabel() const { return m_title; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }
    // Keeps the size given instead of following the normal picture.
    void setPreferredSize(QSizeF size);
    void onClick(std::function<void()> action) { m_action = std::move(action); }
    void click(); // as a tap would, when enabled

    bool isTouchable() const override;
    bool touchBegan(QPointF scenePoint) override;
    void touchMoved(QPointF scenePoint) override;
    void touchEnded(QPointF scenePoint) override;
    void touchCancelled() override;

protected:
    void draw(QPainter& painter) override;

private:
    void fitSize();

    QImage m_backgrounds[4];
    TextNode* m_title;
    std::function<void()> m_action;
    QSizeF m_preferredSize;
    bool m_enabled = true;
    bool m_selected = false;
    bool m_highlighted = false;
};

// Shows its children only inside a rectangle of its content.
class ClippingNode : public Node {
public:
    explicit ClippingNode(QSizeF size = {});

protected:
    bool clipsChildren() const override { return true; }
};

} // namespace pelio::scene
