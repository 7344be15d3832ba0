/*
 * Runs a stack of scenes inside one view controller: loads their pictures, draws the top scene,
 * hands touches to its nodes and moves actions on with the clock. A frame timer calls
 * Director::step, which steps the ActionManager; the actions change nodes, and changed nodes ask
 * for a redraw through sceneChanged, which makes the SceneView draw again. Scenes measure y
 * upwards from the bottom edge and views downwards from the top, so each crossing between the two
 * flips y against the view's height.
 */
#include "Platform/Ui/Scene/Director.h"

#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Scene/SceneAction.h"
#include "Platform/Ui/Scene/ScrollingNode.h"

#include <QFileInfo>
#include <QPainter>

#include <algorithm>

namespace pelio::scene {

namespace {

Director* sharedDirector = nullptr;

// "leaf.png", "leaf@2x.png" and "leaf" all name the picture "leaf".
QString pictureKey(QString name) {
    if (name.endsWith(".png", Qt::CaseInsensitive))
        name.chop(4);
    if (name.endsWith("@2x") || name.endsWith("@3x"))
        name.chop(3);
    return name;
}

} // namespace

// --- TextureCache ---

TextureCache& TextureCache::shared() {
    static TextureCache cache;
    return cache;
}

QImage TextureCache::image(const QString& nameOrPath) {
    return load(nameOrPath, true);
}

QImage TextureCache::optionalImage(const QString& nameOrPath) {
    return load(nameOrPath, false);
}

// Looks in the cache first and loads on a miss. Null pictures are not stored, so a name that was
// missing is looked up again at the next call. An absolute path is its own key, ending and all,
// while names are reduced by pictureKey so that their spellings share one entry.
QImage TextureCache::load(const QString& nameOrPath, bool reportMissing) {
    if (nameOrPath.isEmpty())
        return {};
    const bool isPath = QFileInfo(nameOrPath).isAbsolute();
    const QString key = isPath ? nameOrPath : pictureKey(nameOrPath);
    if (auto found = m_images.constFind(key); found != m_images.cend())
        return *found;
    QImage image;
    if (isPath) {
        // A file's picture counts one point a pixel; the node that shows it chooses its scale.
        image = QImage(nameOrPath);
        if (!image.isNull())
            image.setDevicePixelRatio(1);
    } else if (reportMissing || hasPicture(key)) {
        image = picture(key);
    }
    if (!image.isNull())
        m_images.insert(key, image);
    return image;
}

void TextureCache::removeAllTextures() {
    m_images.clear();
}

// --- The view that draws the running scene ---

class SceneView : public PaintedView {
public:
    explicit SceneView(Director& director) : m_director(director) {
        setName("scene.view");
        setAutoresizing(Flexible::Size);
    }

protected:
    void draw(QPainter& painter, const QRectF& rect) override {
        Scene* scene = m_director.runningScene();
        if (!scene)
            return;
        painter.save();
        // Puts the origin at the bottom left with y going up. With a height of 480, scene y 0
        // lands on view y 480 and scene y 480 on view y 0. Pictures and text have to flip
        // themselves back when they are drawn.
        painter.translate(0, rect.height());
        painter.scale(1, -1);
        scene->visit(painter);
        painter.restore();
        ++m_director.m_drawnFrames;
    }

    // Offers the touch to the front node under it. If that node declines, m_touched stays empty
    // and the rest of the touch is ignored. Otherwise the nearest ScrollingNode at or above the
    // node is remembered, as it may take the touch over in touchMoved.
    void touchBegan(const Touch& touch) override {
        m_touched.clear();
        m_scroller.clear();
        m_takenOver = false;
        Scene* scene = m_director.runningScene();
        if (!scene)
            return;
        const QPointF point = toScene(touch);
        m_start = point;
        Node* hit = scene->hitTest(point);
        if (!hit || !hit->touchBegan(point))
            return;
        m_touched = hit;
        for (Node* node = hit; node; node = node->parent())
            if (auto* scroller = dynamic_cast<ScrollingNode*>(node)) {
                m_scroller = scroller;
                break;
            }
    }

    void touchMoved(const Touch& touch) override {
        const QPointF point = toScene(touch);
        if (m_scroller && !m_takenOver && m_scroller.data() != m_touched.data() &&
            std::abs(point.x() - m_start.x()) > kDragSlop) {
            // A drag across a scrolling node belongs to it, whatever it began on.
            if (m_touched)
                m_touched->touchCancelled();
            m_takenOver = true;
            m_touched = m_scroller.data();
            // The scroller is told the point where the touch began, not the present one, so the
            // move that follows covers the whole distance dragged so far.
            m_scroller->touchBegan(m_start);
        }
        if (m_touched)
            m_touched->touchMoved(point);
    }

    void touchEnded(const Touch& touch) override {
        // The member is emptied before the node is told, so the view no longer holds the touch
        // while the node's handler runs, even if that handler deletes the node.
        if (QPointer<Node> touched = std::exchange(m_touched, {}))
            touched->touchEnded(toScene(touch));
    }

    void touchCancelled(const Touch&) override {
        if (QPointer<Node> touched = std::exchange(m_touched, {}))
            touched->touchCancelled();
    }

private:
    // Horizontal distance in points that a touch may wander before a scroller takes it: begun at x
    // 100, it is still the node's at 108 and the scroller's at 109.
    static constexpr double kDragSlop = 8;

    QPointF toScene(const Touch& touch) const {
        const QPointF local = touch.locationIn(this);
        return {local.x(), height() - local.y()};
    }

    Director& m_director;
    // Guarded pointers, since a node may be deleted between two events of the same touch.
    QPointer<Node> m_touched;
    QPointer<ScrollingNode> m_scroller;
    QPointF m_start;
    bool m_takenOver = false;
};

// --- Director ---

Director& Director::shared() {
    if (!sharedDirector)
        sharedDirector = new Director;
    return *sharedDirector;
}

Director* Director::existing() {
    return sharedDirector;
}

Director::Director() : m_actions(std::make_unique<ActionManager>()) {
    // Kept when the navigation lets it go, to be pushed again.
    setParent(processOwner());
}

Director::~Director() {
    if (sharedDirector == this)
        sharedDirector = nullptr;
}

void Director::loadView() {
    auto* root = new View(screenBounds());
    root->setBackgroundColor(Qt::black);
    root->add<SceneView>(*this)->setFrame(root->bounds());
    setView(root);
}

// Finds the drawing view by its place as the first subview of the root. Views laid over the scene
// must therefore be added after it, not inserted below it.
View* Director::sceneView() {
    return view()->subviews().value(0);
}

void Director::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    sceneChanged();
}

void Director::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
}

void Director::runWithScene(Scene* scene) {
    if (m_scenes.isEmpty())
        pushScene(scene);
    else
        replaceScene(scene);
}

void Director::pushScene(Scene* scene) {
    if (!scene)
        return;
    Scene* leaving = runningScene();
    scene->setParent(this);
    m_scenes.append(scene);
    changeScene(leaving);
}

void Director::popScene() {
    if (m_scenes.size() <= 1)
        return;
    // The stack changes before changeScene runs, because that takes the entering scene from the
    // top. The old scene is deleted later rather than at once, as this call may come from one of
    // its own nodes or actions.
    Scene* leaving = m_scenes.takeLast();
    changeScene(leaving);
    if (leaving)
        leaving->deleteLater();
}

void Director::replaceScene(Scene* scene) {
    if (!scene)
        return;
    if (m_scenes.isEmpty()) {
        pushScene(scene);
        return;
    }
    Scene* leaving = m_scenes.takeLast();
    scene->setParent(this);
    m_scenes.append(scene);
    changeScene(leaving);
    if (leaving)
        leaving->deleteLater();
}

// Tells the old scene before the new one. During onExit, runningScene already gives the entering
// scene.
void Director::changeScene(Scene* leaving) {
    Scene* entering = runningScene();
    if (leaving && leaving != entering)
        leaving->onExit();
    if (entering && entering != leaving)
        entering->onEnter();
    sceneChanged();
}

bool Director::keyPressed(Qt::Key key) {
    Scene* scene = runningScene();
    return scene && scene->keyPressed(key);
}

Scene* Director::runningScene() const {
    // Scenes are held by guarded pointers and may be deleted elsewhere. Dead entries on top are
    // dropped here, so that the next living scene below counts as the running one.
    while (!m_scenes.isEmpty() && !m_scenes.last())
        const_cast<Director*>(this)->m_scenes.removeLast();
    return m_scenes.isEmpty() ? nullptr : m_scenes.last().data();
}

void Director::pause() {
    m_paused = true;
}

void Director::resume() {
    m_paused = false;
}

void Director::setStatusBarStyle(StatusBarStyle style) {
    m_statusBarStyle = style; // taken up when it is next pushed or uncovered
}

void Director::startAnimation() {
    if (m_frames.isActive())
        return;
    // Starts the measure afresh, so that the first frame does not count the time during which the
    // animation was off.
    m_lastFrame = Clock::uptime();
    m_frames = everyFrame(this, [this] {
        const Duration now = Clock::uptime();
        // The last time is moved on even while paused, since step is what turns the time away.
        // Resuming therefore goes on from where the actions stood, without a jump.
        step(toSeconds(now - std::exchange(m_lastFrame, now)));
    });
}

void Director::stopAnimation() {
    m_frames.cancel();
}

void Director::step(double seconds) {
    if (m_paused || seconds <= 0)
        return;
    m_actions->step(seconds);
}

QSizeF Director::winSize() const {
    return screenBounds().size();
}

QPointF Director::toScreen(QPointF scenePoint) {
    View* sceneView = this->sceneView();
    // With a view 480 high, scene point (10, 100) is (10, 380) in the view, which is then
    // converted to the screen.
    return sceneView->convertTo(QPointF(scenePoint.x(), sceneView->height() - scenePoint.y()), nullptr);
}

QPointF Director::toScene(QPointF screenPoint) {
    View* sceneView = this->sceneView();
    const QPointF local = sceneView->convertFrom(screenPoint, nullptr);
    return {local.x(), sceneView->height() - local.y()};
}

QRectF Director::screenRect(const Node* node) {
    const QRectF box = node->sceneBox();
    const QPointF a = toScreen(box.topLeft());
    const QPointF b = toScreen(box.bottomRight());
    // The flip swaps the upper and lower edges, which leaves a negative height until the rectangle
    // is normalized.
    return QRectF(a, b).normalized();
}

QImage Director::snapshot() {
    return view()->snapshot();
}

void Director::sceneChanged() {
    if (isViewLoaded())
        sceneView()->setNeedsDisplay();
}

// --- ActionManager ---

Action* ActionManager::add(Node* target, ActionPtr action) {
    if (!target || !action)
        return nullptr;
    // The start values are read from the node now, but the first change comes with the next step.
    action->start(target);
    Action* raw = action.get();
    // The plain pointer is a key that is only compared. It still identifies the entry once the
    // guarded pointer has become null.
    m_entries.append({target, target, std::shared_ptr<Action>(std::move(action))});
    return raw;
}

void ActionManager::removeAll(const Node* target) {
    m_entries.removeIf([target](const Entry& entry) {
        if (entry.key != target)
            return false;
        entry.action->cancel();
        return true;
    });
}

void ActionManager::remove(const Action* action) {
    m_entries.removeIf([action](const Entry& entry) {
        if (entry.action.get() != action)
            return false;
        entry.action->cancel();
        return true;
    });
}

int ActionManager::count(const Node* target) const {
    return static_cast<int>(std::count_if(m_entries.cbegin(), m_entries.cend(),
                                          [target](const Entry& entry) { return entry.key == target; }));
}

void ActionManager::step(double seconds) {
    // Works on a copy, because an action may add or remove others while it runs. The copy shares
    // ownership, so an action that removes itself lives until its step returns. Actions added
    // during this pass wait for the next one.
    const QList<Entry> running = m_entries;
    for (const Entry& entry : running) {
        // Removed earlier in this same pass, yet still in the copy.
        if (entry.action->isCancelled())
            continue;
        if (!entry.target) {
            remove(entry.action.get());
            continue;
        }
        // The node is not in the running scene: its action keeps its place and loses no time.
        if (!entry.target->isRunning())
            continue;
        if (entry.action->step(seconds) && !entry.action->isCancelled())
            remove(entry.action.get());
    }
}

} // namespace pelio::scene
