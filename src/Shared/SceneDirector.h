#pragma once

#include "Platform/System/Clock.h"

#include <QObject>

namespace pelio {

// The beat of animated scenes. It runs while a scene is on screen and the app is active; the time in between is left
// out, so a scene never jumps when the user returns.
class SceneDirector : public QObject {
    Q_OBJECT

public:
    static SceneDirector& sharedInstance();

    void initSceneDirector();
    bool hadInitSceneDirector() const { return m_hadInit; }
    bool hadShowSceneDirector() const { return m_hadShow; }
    void setHadShowSceneDirector(bool shown);

signals:
    void tick(pelio::Duration sinceLastTick);

private:
    SceneDirector() = default;
    void startOrPause();

    bool m_hadInit = false;
    bool m_hadShow = false;
    Duration m_lastTick{};
    Timer m_frames;
};

} // namespace pelio
