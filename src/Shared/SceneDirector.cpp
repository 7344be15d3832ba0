/*
 * Boils three conditions, set up, shown and active, down to one decision: both lifecycle
 * notifications and the shown flag end in the same function, which drops the frame timer and
 * starts a new one only when all three hold.
 */
#include "Shared/SceneDirector.h"

#include "Platform/System/LifeCycle.h"
#include "Platform/Ui/Scene/Director.h"

#include <utility>

namespace pelio {

SceneDirector& SceneDirector::sharedInstance() {
    static auto* director = new SceneDirector;
    return *director;
}

void SceneDirector::initSceneDirector() {
    if (std::exchange(m_hadInit, true))
        return;
    LifeCycle::kWillResignActive.observe(this, [this] { startOrPause(); });
    LifeCycle::kDidBecomeActive.observe(this, [this] { startOrPause(); });
    startOrPause();
}

void SceneDirector::setHadShowSceneDirector(bool shown) {
    m_hadShow = shown;
    startOrPause();
}

void SceneDirector::startOrPause() {
    m_frames.cancel();
    if (!m_hadInit || !m_hadShow || LifeCycle::state() != LifeCycle::State::Active) {
        if (scene::Director::existing())
            scene::Director::existing()->stopAnimation();
        return;
    }
    scene::Director::shared().startAnimation();
    // Set afresh at each start, so the first tick counts from here and not from the last frame
    // before the pause.
    m_lastTick = Clock::uptime();
    m_frames = everyFrame(this, [this] {
        const Duration now = Clock::uptime();
        emit tick(now - std::exchange(m_lastTick, now));
    });
}

} // namespace pelio
