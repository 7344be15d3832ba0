#pragma once

#include "Handlers/OperationManager/PLVOperationModel.h"

#include <functional>

namespace pelio {

// Port: the notice pop-up and the pop-up chain that the operation manager is a link of.
class OperationNoticePopUp {
public:
    virtual ~OperationNoticePopUp() = default;

    // Puts the notice up, or answers false when it cannot. After the user's choice the pop-up closes itself and
    // runs exactly one of the two actions.
    virtual bool showNotice(const PLVNoticeModel& /*notice*/, const QString& /*sureText*/,
                            const QString& /*cancelText*/, std::function<void()> /*onSure*/,
                            std::function<void()> /*onCancel*/) {
        return false;
    }
    // Hands over to the next link of the chain, the rating prompt.
    virtual void continueChain() {}
};

// Port: the pages that an operation link opens.
class OperationPages {
public:
    virtual ~OperationPages() = default;

    // Pushes the web page; `didLeave` runs once the user has left it, or at once when no page can be shown.
    virtual void openWebPage(const QString& /*title*/, const QString& /*url*/, std::function<void()> didLeave) {
        didLeave();
    }
};

} // namespace pelio
