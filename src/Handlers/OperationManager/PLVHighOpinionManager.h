#pragma once

#include "Handlers/OperationManager/PopUpChain.h"
#include "Platform/System/Clock.h"

#include <QPointer>

namespace pelio {

class AlertView;

// The rating prompt: the second link of the pop-up chain. A user who has started this version at least five times is
// asked once to rate the app or to send feedback. Main thread only.
class PLVHighOpinionManager : public PopUpBaseController {
public:
    static constexpr int kPromptAfterLaunches = 5;
    static constexpr const char* kStartNumberKey = "app_start_number";
    static constexpr const char* kOffKey = "app_off_highopinion";

    static PLVHighOpinionManager& shareInstance();

    // Once per launch, among the delayed launch tasks.
    static void recordStartAction();
    // At the first launch after an install or an update: the new version may ask again.
    static void clearRecordData();

    void checkStateIsOk() override;
    bool isAlertShowing() const;
    // Asks for a rating; `finish` runs after any answer, when there is one.
    void popHighOpinionAlert(std::function<void()> finish);

private:
    enum Answer { Cancel = 0, Rate = 1, Feedback = 2 };

    PLVHighOpinionManager();

    bool isPromptDue() const;
    // No alert of the app is up, and no book is being read: the prompt may come.
    static bool isScreenClear();
    // Asks once the screen is clear and no other pop-up of the chain is up.
    void popWhenClear();
    static void finishCheck();

    QPointer<AlertView> m_alert;
    Timer m_waitForClear;
};

} // namespace pelio
