#pragma once

#include "Platform/System/Clock.h"
#include "Platform/Ui/Scene/SceneAction.h"
#include "Platform/Ui/Scene/SceneNode.h"
#include "Platform/Ui/ViewController.h"

#include <QHash>

namespace pelio::scene {

class ActionManager;

// Pictures for scenes, kept until they are dropped all at once. A name of the app's picture table (with or without
// ".png" or "@2x") gives the picture at the screen's scale; an absolute path gives a file's picture at one point a
// pixel, which a sprite may scale.
class TextureCache {
public:
    static TextureCache& shared();
    QImage image(const QString& nameOrPath);         // a missing picture name is reported
    QImage optionalImage(const QString& nameOrPath); // null when there is none, silently
    bool has(const QString& nameOrPath) { return !image(nameOrPath).isNull(); }
    void removeAllTextures();
    int count() const { return static_cast<int>(m_images.size()); }

private:
    QImage load(const QString& nameOrPath, bool reportMissing);

    QHash<QString, QImage> m_images;
};

// The screen that shows animated scenes: a stack of scenes of which the top one runs. Its view draws the running scene
// and turns touches into node touches; ordinary views may lie over it. It lives as long as the process and can be
// pushed on a navigation controller again and again.
class Director : public ViewController {
public:
    static Director& shared();
    static Director* existing(); // without making it

    void runWithScene(Scene* scene); // the first, at the bottom
    void pushScene(Scene* scene);
    void popScene();                 // never the bottom one
    void replaceScene(Scene* scene); // the top one
    Scene* runningScene() const;
    int sceneCount() const { return static_cast<int>(m_scenes.size()); }

    // Paused, actions stand still; the scene is still drawn and takes touches.
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    // Frames run only while the animation is on; off, nothing moves or draws anew.
    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return m_frames.isActive(); }

    // Moves every action of the running scene on; the frames call it with the time between them.
    void step(double seconds);
    // What the view shows, in points, y up.
    QSizeF winSize() const;
    // From the scene's points (y up) to the screen's and back.
    QPointF toScreen(QPointF scenePoint);
    QPointF toScene(QPointF screenPoint);
    QRectF screenRect(const Node* node);
    // The view as a picture, at the screen's scale.
    QImage snapshot();
    // How many times the running scene has been drawn.
    int drawnFrames() const { return m_drawnFrames; }

    // The scenes are drawn up to the top edge, so the status strip's text takes the colour that their art needs.
    void setStatusBarStyle(StatusBarStyle style);
    StatusBarStyle preferredStatusBarStyle() const override { return m_statusBarStyle; }

    ActionManager& actions() { return *m_actions; }
    void sceneChanged(); // something shown has changed: draw again

    // The running scene hears a key first.
    bool keyPressed(Qt::Key key) override;

protected:
    void loadView() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    friend class SceneView;

    Director();
    ~Director() override;
    void changeScene(Scene* leaving);
    View* sceneView();

    QList<QPointer<Scene>> m_scenes;
    std::unique_ptr<ActionManager> m_actions;
    Timer m_frames;
    Duration m_lastFrame{};
    int m_drawnFrames = 0;
    bool m_paused = false;
    StatusBarStyle m_statusBarStyle = StatusBarStyle::Dark;
};

// Runs actions on nodes. Nodes that leave the running scene keep their actions, which wait until they come back.
class ActionManager {
public:
    Action* add(Node* target, ActionPtr action);
    void removeAll(const Node* target);
    void remove(const Action* action);
    int count(const Node* target) const;
    void step(double seconds);

private:
    struct Entry {
        QPointer<Node> target;
        const Node* key;
        std::shared_ptr<Action> action;
    };
    QList<Entry> m_entries;
};

} // namespace pelio::scene
