/*
 * Keeps a tree of views in step with the tree of Qt Quick items. Values that can be animated are
 * stored as channels in the motion, while pattern, shadow and mask go to the surface; plain
 * getters read what was set, the shown ones what is on the screen. A move in or out of a window
 * begins the appearance change, relinks the view, spreads the window flag and only then calls the
 * hooks. Those may delete views, hence the guarded pointers. A new size reaches the subviews first
 * and the view's own layout after that.
 */
#include "Platform/Ui/View.h"

#include "Platform/System/Queues.h"
#include "Platform/Ui/ImageEffects.h"
#include "Platform/Ui/Internal/Animator.h"
#include "Platform/Ui/Internal/Snapshot.h"
#include "Platform/Ui/Internal/ViewMotion.h"
#include "Platform/Ui/Internal/ViewSurface.h"
#include "Platform/Ui/ViewController.h"

namespace pelio {
namespace {

// Shares out a superview's growth along one axis among the flexible ones of margin, length and margin, in proportion
// to their present lengths.
void flex(double& start, double& length, double oldTotal, double newTotal, bool before, bool itself, bool after) {
    const int count = before + itself + after;
    if (count == 0)
        return;

    // A margin that is negative, because the view sticks out of its superview, weighs nothing and
    // takes no share while another flexible part has a length.
    const double beforeWeight = before ? std::max(start, 0.0) : 0;
    const double ownWeight = itself ? length : 0;
    const double afterWeight = after ? std::max(oldTotal - start - length, 0.0) : 0;
    const double weight = beforeWeight + ownWeight + afterWeight;
    const auto shareOf = [&](bool flexible, double own) {
        // With start 10 and length 80 in a total that grows from 100 to 200, all three parts
        // flexible, the weights are 10, 80 and 10, so start becomes 20 and length 160. When every
        // flexible part is 0 long there is no proportion to keep, and the growth is split evenly.
        return !flexible ? 0 : (newTotal - oldTotal) * (weight > 0 ? own / weight : 1.0 / count);
    };
    start += shareOf(before, beforeWeight);
    length = std::max(0.0, length + shareOf(itself, ownWeight));
}

// Copies the list for loops whose body may change the tree: the copy stays whole while m_subviews
// changes, and a view deleted on the way reads as null.
QList<QPointer<View>> guarded(const QList<View*>& views) {
    return {views.begin(), views.end()};
}

} // namespace

View::View(const QRectF& frame) : m_motion(std::make_unique<ViewMotion>(*this, frame)) {
    m_surface = std::make_unique<ViewSurface>(*this);
}

View::~View() {
    // Cuts the view's connections to itself, so that none of its own handlers runs during the
    // teardown.
    disconnect(this, nullptr, this, nullptr);
    unlink();

    // Nobody is told anything from here on: whoever deletes a view may be half gone already.
    for (View* subview : std::exchange(m_subviews, {})) {
        // Subviews that are QObject children are deleted later, by the base destructor. With no
        // superview set, their own unlink() then leaves this half-destroyed view alone.
        subview->m_superview = nullptr;
        subview->setInWindow(false);
        ViewController::forgetAppearance(subview);
    }
}

// --- Tree ---

void View::addSubview(View* view) {
    // insertSubview clamps the index, so the largest int means the end of the list, which is the
    // front.
    insertSubview(view, std::numeric_limits<int>::max());
}

void View::insertSubview(View* view, int index) {
    // isDescendantOf is also true for the view itself, so this refuses both adding a view to
    // itself and adding an ancestor, which would close the tree into a ring.
    if (!view || isDescendantOf(view))
        return;

    noteLookChange();
    if (view->m_superview)
        view->m_superview->noteLookChange();
    const QPointer<View> alive(view);
    const bool changesSuperview = view->m_superview != this;
    const bool changesWindow = view->m_inWindow != m_inWindow;
    if (changesWindow)
        ViewController::beginAppearanceChange(view, m_inWindow, false, false);
    if (!alive)
        return;

    // Unlinking comes before the clamp, so within one superview the index counts places without
    // the view itself: moving A to 2 in [A, B, C] gives [B, C, A].
    view->unlink();
    const qsizetype place = std::clamp<qsizetype>(index, 0, m_subviews.size());
    m_subviews.insert(place, view);
    view->m_superview = this;
    // A view with a controller belongs to that controller, so its QObject parent is left as it is.
    if (!view->m_controller)
        view->setParent(this);
    view->setParentItem(m_surface->subviewHolder());
    // Brings the order of the Qt items in line with m_subviews. A newcomer is put last by
    // setParentItem, but that call does nothing when the parent stays the same, so a view that
    // moves to the end within its superview has to be stacked there.
    if (place + 1 < m_subviews.size())
        view->stackBefore(m_subviews[place + 1]);
    else if (place > 0 && !changesSuperview)
        view->stackAfter(m_subviews[place - 1]);

    if (!changesSuperview)
        return;
    // The flag is set through the whole subtree before the hooks run, so isInWindow already gives
    // the new answer inside them.
    view->setInWindow(m_inWindow);
    view->m_surface->recheckMasks();
    view->didMoveToSuperview();
    if (changesWindow && alive)
        view->announceWindowChange();
}

void View::insertSubviewAbove(View* view, const View* sibling) {
    // The place is looked up in a list without the view, just as insertSubview counts: A above B
    // in [A, B, C] finds B at 0 in [B, C] and inserts at 1, giving [B, A, C]. An unknown sibling
    // puts the view in front of all.
    QList<View*> others = m_subviews;
    others.removeOne(view);
    const qsizetype index = others.indexOf(sibling);
    insertSubview(view, static_cast<int>(index < 0 ? others.size() : index + 1));
}

void View::insertSubviewBelow(View* view, const View* sibling) {
    QList<View*> others = m_subviews;
    others.removeOne(view);
    const qsizetype index = others.indexOf(sibling);
    insertSubview(view, static_cast<int>(index < 0 ? others.size() : index));
}

void View::bringSubviewToFront(View* view) {
    if (view && view->m_superview == this)
        addSubview(view);
}

void View::sendSubviewToBack(View* view) {
    if (view && view->m_superview == this)
        insertSubview(view, 0);
}

void View::removeFromSuperview() {
    if (!m_superview)
        return;
    m_superview->noteLookChange();

    const QPointer<View> alive(this);
    const bool leavesWindow = m_inWindow;
    ViewController::beginAppearanceChange(this, false, false, false);
    if (!alive)
        return;

    unlink();
    setParentItem(nullptr);
    setInWindow(false);
    didMoveToSuperview();
    // announceWindowChange closes the appearance change itself; the other branch closes it for a
    // view that was in no window, so the one begun above does not stay open.
    if (alive && leavesWindow)
        announceWindowChange();
    else if (alive)
        ViewController::endAppearanceChange(this, false);
}

void View::discard() {
    // Deletion is requested first, so that nothing here touches the view after
    // removeFromSuperview, whose hooks may already have deleted it.
    deleteLater();
    if (auto* window = dynamic_cast<Window*>(this))
        window->hide();
    removeFromSuperview();
}

void View::discardSubviews() {
    for (const QPointer<View>& subview : guarded(m_subviews)) {
        if (subview)
            subview->discard();
    }
}

// Undoes only the link between the two views; the QObject parent and the parent item are left to
// the caller.
void View::unlink() {
    if (m_superview)
        std::exchange(m_superview, nullptr)->m_subviews.removeOne(this);
}

void View::setInWindow(bool inWindow) {
    m_inWindow = inWindow;
    for (View* subview : m_subviews)
        subview->setInWindow(inWindow);
}

void View::announceWindowChange() {
    const QPointer<View> alive(this);

    // The list is made first, because a view that is added on the way is told by its own arrival.
    QList<QPointer<View>> views{alive};
    // The list grows while it is walked, which gathers the whole subtree level by level, so
    // superviews are told before their subviews.
    for (qsizetype index = 0; index < views.size(); ++index)
        views.append(guarded(views[index]->m_subviews));

    // Layout that waited for a window happens before the hooks, which thus find the final frames,
    // and without animation even when the view is added inside `animate`.
    if (m_inWindow)
        withoutAnimation([this] { layoutIfNeeded(); });
    for (const QPointer<View>& view : views) {
        if (view)
            view->didMoveToWindow();
    }

    if (alive)
        ViewController::endAppearanceChange(this, false);
}

bool View::isDescendantOf(const View* ancestor) const {
    for (const View* view = this; view; view = view->m_superview) {
        if (view == ancestor)
            return true;
    }
    return false;
}

Window* View::hostWindow() const {
    // The topmost view decides: if it is not a Window, the result is null.
    return m_superview ? m_superview->hostWindow() : dynamic_cast<Window*>(const_cast<View*>(this));
}

ViewController* View::viewController() const {
    return m_controller || !m_superview ? m_controller : m_superview->viewController();
}

View* View::viewWithTag(int tag) {
    if (m_tag == tag)
        return this;
    for (View* subview : m_subviews) {
        if (View* found = subview->viewWithTag(tag))
            return found;
    }
    return nullptr;
}

QList<View*> View::subviewsInDrawingOrder() const {
    QList<View*> views = m_subviews;
    // The sort has to be stable, so that siblings of equal z keep their order: z values 0, -1, 0
    // give the second view, then the first, then the third.
    std::ranges::stable_sort(views, {}, &View::zPosition);
    return views;
}

// --- Geometry ---

QRectF View::frame() const {
    return frameOf(m_motion->own());
}

void View::setFrame(const QRectF& frame) {
    const QSizeF oldSize = size();
    m_motion->set({{Channel::X, frame.x()},
                   {Channel::Y, frame.y()},
                   {Channel::Width, frame.width()},
                   {Channel::Height, frame.height()}});
    const QSizeF newSize = size();
    // A mere move ends here; only a new size resizes subviews and asks for layout.
    if (newSize == oldSize)
        return;

    if (m_autoresizesSubviews) {
        // Autoresizing runs before layoutSubviews, so frames set there have the last word.
        for (const QPointer<View>& subview : guarded(m_subviews)) {
            if (subview)
                subview->resizeWithSuperview(oldSize, newSize);
        }
    }
    // Outside a window the flag stays set, and the layout is done on entering one.
    m_needsLayout = true;
    if (m_inWindow)
        layOut();
}

// Each axis is shared out separately. A view 20 wide at x 70 with only LeftMargin flexible moves
// to x 130 when its superview grows from 100 to 160, and so keeps its right margin of 10.
void View::resizeWithSuperview(QSizeF from, QSizeF to) {
    if (!m_autoresizing)
        return;
    const auto has = [this](Flexible part) { return m_autoresizing.testFlag(part); };
    double left = x();
    double top = y();
    double newWidth = width();
    double newHeight = height();
    flex(left, newWidth, from.width(), to.width(), has(Flexible::LeftMargin), has(Flexible::Width),
         has(Flexible::RightMargin));
    flex(top, newHeight, from.height(), to.height(), has(Flexible::TopMargin), has(Flexible::Height),
         has(Flexible::BottomMargin));
    setFrame(left, top, newWidth, newHeight);
}

QRectF View::bounds() const {
    return {boundsOrigin(), size()};
}

QPointF View::boundsOrigin() const {
    return {m_motion->own()[Channel::BoundsX], m_motion->own()[Channel::BoundsY]};
}

void View::setBoundsOrigin(QPointF origin) {
    m_motion->set({{Channel::BoundsX, origin.x()}, {Channel::BoundsY, origin.y()}});
}

void View::setAnchorPoint(QPointF anchor) {
    m_anchorPoint = anchor;
    m_surface->anchorChanged();
}

QPointF View::position() const {
    // A frame of (10, 20, 100, 40) with the anchor at (0.5, 0.5) has its position at (60, 40).
    return origin() + QPointF(m_anchorPoint.x() * width(), m_anchorPoint.y() * height());
}

void View::setPosition(QPointF position) {
    setOrigin(position - QPointF(m_anchorPoint.x() * width(), m_anchorPoint.y() * height()));
}

Transform View::transform() const {
    return transformOf(m_motion->own());
}

void View::setTransform(const Transform& transform) {
    m_motion->set({{Channel::ScaleX, transform.scaleX},
                   {Channel::ScaleY, transform.scaleY},
                   {Channel::Rotation, transform.rotation},
                   {Channel::RotationX, transform.rotationX},
                   {Channel::RotationY, transform.rotationY},
                   {Channel::TranslationX, transform.translation.x()},
                   {Channel::TranslationY, transform.translation.y()},
                   {Channel::Perspective, transform.perspective}});
}

void View::setScale(double x, double y) {
    // Sets two channels only, so rotation, translation and perspective stay, whereas setTransform
    // replaces every part.
    m_motion->set({{Channel::ScaleX, x}, {Channel::ScaleY, y}});
}

void View::setRotation(double radians) {
    m_motion->set({{Channel::Rotation, radians}});
}

// To the coordinates of `ancestor`, or of the screen when the way up does not pass it.
QTransform View::toAncestor(const View* ancestor) const {
    QTransform result;
    // Each superview's placement is multiplied on the right, which applies it after those further
    // in. The values are the set ones, so conversions ignore how far an animation has come.
    for (const View* view = this; view && view != ancestor; view = view->m_superview)
        result *= placementOf(view->m_motion->own(), view->m_anchorPoint);
    return result;
}

QTransform View::toView(const View* other) const {
    // Climbs from `other` to the nearest view that also contains this one, then goes up to it and
    // back down by the inverse. For unscrolled, untransformed siblings at x 10 and x 30, x 0 in
    // the first is -20 in the second. Without a common ancestor both ways lead over the screen.
    const View* common = other;
    while (common && !isDescendantOf(common))
        common = common->m_superview;
    return other ? toAncestor(common) * other->toAncestor(common).inverted() : toAncestor(nullptr);
}

QPointF View::convertTo(QPointF point, const View* view) const {
    return toView(view).map(point);
}

QRectF View::convertTo(const QRectF& rect, const View* view) const {
    // mapRect gives the upright rectangle around the result, so for a rotated view it is larger
    // than the view.
    return toView(view).mapRect(rect);
}

QPointF View::convertFrom(QPointF point, const View* view) const {
    return toView(view).inverted().map(point);
}

QRectF View::convertFrom(const QRectF& rect, const View* view) const {
    return toView(view).inverted().mapRect(rect);
}

// --- Layout ---

QSizeF View::sizeThatFits(QSizeF) const {
    // Unless overridden the present size fits, so sizeToFit changes nothing.
    return size();
}

void View::sizeToFit() {
    setSize(sizeThatFits(size()));
}

void View::setNeedsLayout() {
    // The exchange both sets the flag and tells whether it was set already, so repeated calls post
    // a single pass.
    if (std::exchange(m_needsLayout, true) || !m_inWindow)
        return;
    onMain(this, [this] {
        // Asked again because the view may have been laid out or have left the window since the
        // call was posted.
        if (m_inWindow && m_needsLayout)
            layOut();
    });
}

void View::layoutIfNeeded() {
    if (m_needsLayout)
        layOut();
    // The list is taken after the view's own layout, so subviews added by it are included.
    for (const QPointer<View>& subview : guarded(m_subviews)) {
        if (subview)
            subview->layoutIfNeeded();
    }
}

void View::layOut() {
    // Cleared before the layout, so that a setNeedsLayout made during it schedules another pass
    // instead of being lost.
    m_needsLayout = false;
    layoutSubviews();
    if (m_controller)
        m_controller->viewDidLayoutSubviews();
}

// --- Look ---

double View::alpha() const {
    return m_motion->own()[Channel::Alpha];
}

void View::setAlpha(double alpha) {
    m_motion->set({{Channel::Alpha, std::clamp(alpha, 0.0, 1.0)}});
}

void View::setHidden(bool hidden) {
    // Kept separately because Qt's isVisible is also false when an ancestor is hidden.
    m_hidden = hidden;
    setVisible(!hidden);
}

void View::noteLookChange() {
    // Goes up to the root, because a picture of any ancestor contains this view too.
    for (View* view = this; view; view = view->m_superview)
        ++view->m_looks;
}

void View::setZPosition(double z) {
    noteLookChange();
    m_zPosition = z;
    setZ(z);
}

QColor View::backgroundColor() const {
    return backgroundOf(m_motion->own());
}

void View::setBackgroundColor(const QColor& color) {
    // The components of an invalid QColor would read as opaque black, so it is replaced by
    // transparent.
    const QColor value = color.isValid() ? color : QColor(Qt::transparent);
    m_motion->set({{Channel::BackgroundRed, value.redF()},
                   {Channel::BackgroundGreen, value.greenF()},
                   {Channel::BackgroundBlue, value.blueF()},
                   {Channel::BackgroundAlpha, value.alphaF()}});
}

void View::setBackgroundPattern(const QImage& tile) {
    m_surface->changeLook().pattern = tile;
}

double View::cornerRadius() const {
    return m_motion->own()[Channel::CornerRadius];
}

void View::setCornerRadius(double radius) {
    m_motion->set({{Channel::CornerRadius, radius}});
}

void View::setClipsToBounds(bool clips) {
    setClip(clips);
    m_surface->sceneChanged();
    m_surface->recheckMasks();
}

double View::borderWidth() const {
    return m_motion->own()[Channel::BorderWidth];
}

QColor View::borderColor() const {
    return m_surface->look().borderColor;
}

void View::setBorder(double width, const QColor& color) {
    // Only a keyed animation moves a border's width; changes made inside `animate` show at once, as they always have.
    withoutAnimation([&] { m_motion->set({{Channel::BorderWidth, width}}); });
    m_surface->changeLook().borderColor = color;
}

void View::setShadow(const Shadow& shadow) {
    m_surface->changeLook().shadow = shadow;
}

void View::setMask(const QBrush& mask) {
    m_surface->changeLook().mask = mask;
    m_surface->recheckMasks();
}

QImage View::snapshot() {
    // A view outside a window may still be waiting for its layout, so that is caught up first.
    withoutAnimation([this] { layoutIfNeeded(); });
    return snapshotOf(this);
}

QImage View::snapshot(const QRectF& rect) {
    return croppedImage(snapshot(), rect);
}

void View::snapshotRows(QImage& picture, int top, int count) {
    withoutAnimation([this] { layoutIfNeeded(); });
    paintSnapshotRowsOf(this, picture, top, count);
}

// --- Drawing ---

void View::setDrawsContent(bool draws) {
    if (m_surface->look().drawsContent != draws)
        m_surface->changeLook().drawsContent = draws;
}

void View::draw(QPainter&, const QRectF&) {}

void View::setNeedsDisplay() {
    m_surface->contentChanged();
}

// Qt Quick calls this on the main thread before drawing a frame in which the item asked to be
// polished.
void View::updatePolish() {
    m_surface->render();
}

QRectF View::clipRect() const {
    return m_surface->clipRect();
}

void View::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickItem::itemChange(change, data);
    noteLookChange(); // children come and go, and views show and hide

    // Leaving a window sends the same change with a null window, so only entering counts as
    // arriving.
    const bool arrives = change == ItemSceneChange && data.window;
    const bool shows = change == ItemVisibleHasChanged && data.boolValue;
    if (arrives)
        m_surface->sceneChanged(); // textures do not outlive a stay in the window
    else if (shows)
        m_surface->scheduleRender();
    // Wakes the Animator for animations that were already there before the view could be seen.
    if ((arrives || shows) && isAnimating())
        Animator::sharedInstance().wake();
}

// --- Animation ---

void View::addAnimation(const QString& key, const Animation& animation) {
    m_motion->add(key, animation);
}

bool View::hasAnimation(const QString& key) const {
    return m_motion->has(key);
}

void View::removeAnimation(const QString& key) {
    m_motion->remove(key);
}

void View::removeAllAnimations() {
    m_motion->removeAll();
}

bool View::isAnimating() const {
    return m_motion->isAnimating();
}

void View::beginArrival(bool passesEarlyPresses) {
    m_arriving = true;
    m_passesEarlyPresses = passesEarlyPresses;
    // Clears the moment of an earlier arrival, so that a view shown again counts as not yet
    // arrived.
    m_arrivedAt.reset();
    Animator::sharedInstance().awaitArrival(this);
}

// For a view on its way from x 0 to x 100, frame() already gives 100, while this gives the place
// it has reached, say 50.
QRectF View::shownFrame() const {
    return frameOf(m_motion->shown());
}

double View::shownAlpha() const {
    return m_motion->shown()[Channel::Alpha];
}

Transform View::shownTransform() const {
    return transformOf(m_motion->shown());
}

} // namespace pelio
