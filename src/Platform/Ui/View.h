#pragma once

#include "Platform/System/Clock.h"
#include "Platform/Ui/Touch.h"
#include "Platform/Ui/Transform.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QQuickItem>

#include <functional>
#include <memory>
#include <optional>

class QPainter;

namespace pelio {

struct Animation;
class Gesture;
class ViewController;
class ViewMotion;
class ViewSurface;
class Window;

// Which parts of a frame give way when the superview changes its size.
enum class Flexible {
    None = 0,
    LeftMargin = 1,
    Width = 2,
    RightMargin = 4,
    TopMargin = 8,
    Height = 16,
    BottomMargin = 32,
    Size = Width | Height,
    Margins = LeftMargin | RightMargin | TopMargin | BottomMargin,
};
Q_DECLARE_FLAGS(Autoresizing, Flexible)
constexpr Autoresizing operator|(Flexible a, Flexible b) {
    return Autoresizing(a) | b;
}

struct Shadow {
    QColor color = Qt::transparent; // its alpha is the shadow's opacity
    double radius = 3;
    QPointF offset{};
};

// A rectangle on the screen that draws, holds other views and takes touches. All measures are points.
//
//     auto* card = view()->add<View>(QRectF(15, 80, 345, 120));
//     card->setBackgroundColor(Qt::white);
//     card->setCornerRadius(6);
//     card->add<Label>(QRectF(12, 12, 200, 20))->setText(title);
//
// A view is made with `new` and belongs to the view that it was last added to (a controller's view belongs to its
// controller). Getters give the value that was set, even while an animation is still on its way there.
class View : public QQuickItem {
public:
    explicit View(const QRectF& frame = {});
    ~View() override;

    // --- Tree ---

    template <class T, class... Arguments>
    T* add(Arguments&&... arguments) {
        T* view = new T(std::forward<Arguments>(arguments)...);
        addSubview(view);
        return view;
    }
    void addSubview(View* view);
    void insertSubview(View* view, int index);
    void insertSubviewAbove(View* view, const View* sibling);
    void insertSubviewBelow(View* view, const View* sibling);
    void bringSubviewToFront(View* view);
    void sendSubviewToBack(View* view);

    // Leaves the tree but lives on, still owned by its former superview, so that it can be added again.
    void removeFromSuperview();
    // Leaves the tree now and is deleted once the current event is over: safe inside the view's own handlers.
    void discard();
    void discardSubviews();

    View* superview() const { return m_superview; }
    const QList<View*>& subviews() const { return m_subviews; } // back to front
    bool isDescendantOf(const View* ancestor) const;            // true for the view itself
    Window* hostWindow() const;
    bool isInWindow() const { return m_inWindow; }
    ViewController* viewController() const; // of this view or of its nearest ancestor that has one

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    View* viewWithTag(int tag); // this view or a descendant
    // The name and the text by which tests find the view.
    void setName(const QString& name) { setObjectName(name); }
    virtual QString visibleText() const { return {}; }

    // --- Geometry. The frame is in the superview's coordinates and ignores the transform. ---

    QRectF frame() const;
    void setFrame(const QRectF& frame);
    void setFrame(double x, double y, double width, double height) { setFrame(QRectF(x, y, width, height)); }
    QRectF bounds() const; // (boundsOrigin, size)
    QPointF origin() const { return frame().topLeft(); }
    void setOrigin(QPointF origin) { setFrame({origin, size()}); }
    QSizeF size() const { return frame().size(); }
    void setSize(QSizeF size) { setFrame({origin(), size}); }
    QPointF center() const { return frame().center(); }
    void setCenter(QPointF center) { setOrigin(center - QPointF(width(), height()) / 2); }

    double x() const { return frame().x(); }
    double y() const { return frame().y(); }
    double width() const { return frame().width(); }
    double height() const { return frame().height(); }
    double right() const { return frame().right(); }
    double bottom() const { return frame().bottom(); }
    void setX(double x) { setOrigin({x, y()}); }
    void setY(double y) { setOrigin({x(), y}); }
    void setWidth(double width) { setSize({width, height()}); }
    void setHeight(double height) { setSize({width(), height}); }
    void setRight(double right) { setX(right - width()); }     // moves the view
    void setBottom(double bottom) { setY(bottom - height()); } // moves the view
    void setCenterX(double x) { setX(x - width() / 2); }
    void setCenterY(double y) { setY(y - height() / 2); }

    // The point of the view's own coordinates that lies at its top left corner. Changing it scrolls the subviews.
    QPointF boundsOrigin() const;
    void setBoundsOrigin(QPointF origin);

    // The point that transforms turn around, as a share of the size; (0.5, 0.5) at first. The frame stays put.
    QPointF anchorPoint() const { return m_anchorPoint; }
    void setAnchorPoint(QPointF anchor);
    // Where the anchor point lies in the superview.
    QPointF position() const;
    void setPosition(QPointF position);

    Transform transform() const;
    void setTransform(const Transform& transform); // `{}` is the identity
    void setScale(double scale) { setScale(scale, scale); }
    void setScale(double x, double y);
    void setRotation(double radians);

    // A null view stands for the screen.
    QPointF convertTo(QPointF point, const View* view) const;
    QRectF convertTo(const QRectF& rect, const View* view) const;
    QPointF convertFrom(QPointF point, const View* view) const;
    QRectF convertFrom(const QRectF& rect, const View* view) const;
    QRectF screenFrame() const { return convertTo(bounds(), nullptr); }

    // --- Layout ---

    void setAutoresizing(Autoresizing flexible) { m_autoresizing = flexible; }
    void setAutoresizesSubviews(bool resizes) { m_autoresizesSubviews = resizes; }
    virtual QSizeF sizeThatFits(QSizeF limit) const;
    virtual void sizeToFit();
    void setNeedsLayout();
    void layoutIfNeeded(); // this view and its descendants, now

    // --- Look ---

    double alpha() const;
    void setAlpha(double alpha);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    // Siblings are drawn and hit by rising z position, and in their order where it is equal.
    double zPosition() const { return m_zPosition; }
    void setZPosition(double z);

    QColor backgroundColor() const;
    void setBackgroundColor(const QColor& color);
    void setBackgroundPattern(const QImage& tile); // repeated over the background colour
    double cornerRadius() const;
    void setCornerRadius(double radius); // rounds the background and border; the content too when clipping
    bool clipsToBounds() const { return clip(); }
    void setClipsToBounds(bool clips);
    double borderWidth() const;
    QColor borderColor() const;
    void setBorder(double width, const QColor& color);
    void setBorderColor(const QColor& color) { setBorder(borderWidth(), color); }
    // Cast by what the view draws when it draws on a clear background, else by its rounded rectangle.
    void setShadow(const Shadow& shadow);
    // Multiplies the view and its subviews by the alpha of a gradient in the view's points. `{}` removes it.
    void setMask(const QBrush& mask);

    // Grows with every change to how the view or one inside it looks: content, frame, transform, alpha, visibility,
    // subviews coming and going. A picture of the view is still right for as long as this stays the same.
    quint64 lookGeneration() const { return m_looks; }

    // The view and its subviews as a picture at the screen's scale, even when it is hidden or in no window.
    QImage snapshot();
    QImage snapshot(const QRectF& rect); // from the top left corner; cut at the view's edges
    // Paints `rows` of pixels of that picture into `picture`, which is made at its size when null, and leaves its other
    // rows as they are: a picture of which only a part is needed at first is painted a band at a time. Each row is the
    // same as in the whole picture, which a part of a row would not be: where a picture is drawn at another size or a
    // gradient is filled, each pixel of a row depends on where the row starts.
    void snapshotRows(QImage& picture, int top, int count);

    // --- Keyed animations (see Animation.h, which also has `animate` for plain changes) ---

    // Replaces a running animation of the same key; an empty key replaces nothing.
    void addAnimation(const QString& key, const Animation& animation);
    bool hasAnimation(const QString& key) const;
    // The view stays where the animation has brought it, and the completion hears "not finished".
    void removeAnimation(const QString& key);
    // Also ends the changes made by `animate`, which jump to their end.
    void removeAllAnimations();
    bool isAnimating() const;
    // What is on the screen at this moment.
    QRectF shownFrame() const;
    double shownAlpha() const;
    Transform shownTransform() const;

    // --- Input ---

    // Off: touches fall through the view and its subviews. On at first, except for labels and picture views.
    bool isUserInteractionEnabled() const { return m_userInteraction; }
    void setUserInteractionEnabled(bool enabled) { m_userInteraction = enabled; }
    // Grows the area that takes touches beyond the bounds, for small targets.
    void setTouchMargins(const QMarginsF& margins) { m_touchMargins = margins; }
    // For a pop-up that comes by itself: call it as the view is put on the screen. Until its entrance has ended and it
    // stands drawn in its place, a press passes it by, as does a press that was made before that moment, which was
    // aimed at what lay there.
    void arriveUnasked() { beginArrival(true); }
    // For a pop-up that a tap asked for: as above, except that those presses go nowhere, so that a second tap on what
    // asked for it asks no second time.
    void arriveAsked() { beginArrival(false); }
    // Whether it stands in its place, for a view that arrives; always for any other.
    bool hasArrived() const { return !m_arriving || m_arrivedAt; }
    // The deepest view that takes a touch at a point of this view's coordinates.
    virtual View* hitTest(QPointF point);
    virtual bool pointInside(QPointF point) const;

    // The view owns its gestures; adding one that another view has moves it here.
    template <class T, class... Arguments>
    T* addGesture(Arguments&&... arguments) {
        T* gesture = new T(std::forward<Arguments>(arguments)...);
        addGesture(gesture);
        return gesture;
    }
    void addGesture(Gesture* gesture);
    void removeGesture(Gesture* gesture); // and deletes it later
    QList<Gesture*> gestures() const;
    // Adds a tap gesture and turns user interaction on.
    Gesture* onTap(std::function<void()> action);

    // Takes the keyboard focus away from any text input inside this view.
    void endEditing();

protected:
    // Runs when the size changes or after `setNeedsLayout`. A view outside a window waits until it enters one (or for
    // `layoutIfNeeded`), so this never runs during construction.
    virtual void layoutSubviews() {}
    virtual void didMoveToSuperview() {}
    virtual void didMoveToWindow() {} // on entering and on leaving: ask `isInWindow`

    // The hit view gets the touch; by default each call goes on to the superview. A touch ends with exactly one of
    // `touchEnded` and `touchCancelled`, the latter when a gesture (a scroll, say) takes it over.
    virtual void touchBegan(const Touch& touch);
    virtual void touchMoved(const Touch& touch);
    virtual void touchEnded(const Touch& touch);
    virtual void touchCancelled(const Touch& touch);
    // Asked of every view from the hit view up to the gesture's own: false keeps an ancestor's gesture off this touch.
    virtual bool allowsGesture(const Gesture& gesture) const;
    // Offered to the view under the pointer and then to its ancestors until one answers true. The delta is the
    // distance by which the content should move, like a finger's.
    virtual bool wheelScrolled(QPointF delta);
    // Keys that no text input takes are offered to the view at the middle of the screen and then to its ancestors,
    // each followed by its controller, until one answers true.
    virtual bool keyPressed(Qt::Key key);

    // Shows a Qt Quick item (see QmlItem.h) under the subviews and owns it. Mouse, touch and wheel events that hit
    // this view go to the item, until a gesture of an ancestor takes the touch over. By default it fills the view.
    void embedItem(QQuickItem* item, bool fillsView = true);

    // --- Drawing (see PaintedView) ---

    void setDrawsContent(bool draws);
    // Draws into `rect`, which is (0, 0, shown size). The result is kept until the size changes or `setNeedsDisplay`.
    virtual void draw(QPainter& painter, const QRectF& rect);
    // How far `draw` may reach outside the bounds.
    virtual QMarginsF drawingOverflow() const { return {}; }
    // The picture that `draw` would paint over the whole of `rect` pixel for pixel, and nothing else. It is shown as
    // it is, so no copy of it is painted and kept. Null when the view draws anything else.
    virtual QImage drawnAsIs(const QRectF& /*rect*/) const { return {}; }
    ViewMotion& motion() const { return *m_motion; }

    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    QRectF clipRect() const override;

public:
    void setNeedsDisplay();

private:
    friend class Animator;
    friend class InputRouter;
    friend class ViewController;
    friend class ViewMotion;
    friend class ViewSurface;
    friend class Window;

    // The view sets these itself: use setHidden, setAlpha, setZPosition and setClipsToBounds.
    using QQuickItem::setClip;
    using QQuickItem::setOpacity;
    using QQuickItem::setVisible;
    using QQuickItem::setZ;

    void unlink();
    void noteLookChange();
    void setInWindow(bool inWindow);
    void announceWindowChange();
    void resizeWithSuperview(QSizeF from, QSizeF to);
    void layOut();
    QList<View*> subviewsInDrawingOrder() const;
    QTransform toAncestor(const View* ancestor) const;
    QTransform toView(const View* other) const;

    std::unique_ptr<ViewMotion> m_motion;
    std::unique_ptr<ViewSurface> m_surface;
    quint64 m_looks = 0;
    View* m_superview = nullptr;
    QList<View*> m_subviews;
    QList<QPointer<Gesture>> m_gestures;
    ViewController* m_controller = nullptr;
    QPointF m_anchorPoint{0.5, 0.5};
    QMarginsF m_touchMargins;
    Autoresizing m_autoresizing;
    double m_zPosition = 0;
    int m_tag = 0;
    bool m_hidden = false;
    bool m_userInteraction = true;
    bool m_autoresizesSubviews = true;
    bool m_inWindow = false;
    bool m_needsLayout = true;
    void beginArrival(bool passesEarlyPresses);
    // For a view that arrives: when it came to rest in its place, or none while it is still coming.
    bool m_arriving = false;
    bool m_passesEarlyPresses = false;
    std::optional<Duration> m_arrivedAt;
    // While a press is being placed: when it was made.
    static inline std::optional<Duration> s_pressMadeAt;
};

// The base of views that draw something of their own: override `draw` and call `setNeedsDisplay` after a change.
class PaintedView : public View {
public:
    explicit PaintedView(const QRectF& frame = {}) : View(frame) { setDrawsContent(true); }

protected:
    void draw(QPainter& painter, const QRectF& rect) override = 0;
};

} // namespace pelio
