#pragma once

#include "Modules/SignIn/Game/SignInDelegates.h"
#include "Platform/System/Clock.h"
#include "Platform/Ui/Scene/SceneNode.h"

namespace pelio {

// The scene shown while the month's pictures are downloaded: a looping animation, a title, a thin bar with the share
// downloaded and a close button. A failure turns the animation into a wilted plant and the share into a message.
class PLVSignInLoading : public scene::Scene {
public:
    PLVSignInLoading();

    // Held weakly: an owner that is a QObject and goes is no longer told.
    void setDelegate(SignInLoadingDelegate* delegate);
    // Escape closes the loading as its close button does.
    bool keyPressed(Qt::Key key) override;
    // Shares outside (0, 1] are ignored, so the bar never runs back to empty.
    void updateProgressBef(double fraction);
    void changeStateToFailed();
    bool isFailed() const { return m_failedSprite != nullptr; }
    double progress() const { return m_progress; }

    // A bar that creeps on by itself every three seconds.
    void startTimer();
    void stopTimer();
    void timeOut();

    scene::TextNode* progressText() const { return m_progressText; }
    scene::Node* progressFill() const { return m_progressBefore; }

private:
    void close();

    SignInLoadingDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
    QPointer<scene::Sprite> m_loadingSprite;
    scene::Sprite* m_failedSprite = nullptr;
    scene::TextNode* m_noticeLabel;
    scene::Node* m_progressBack;
    scene::Node* m_progressBefore;
    scene::TextNode* m_progressText;
    scene::ButtonNode* m_closeBtn;
    double m_progress = 0;
    Timer m_timer;
};

} // namespace pelio
