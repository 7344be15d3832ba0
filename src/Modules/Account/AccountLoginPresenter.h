#pragma once

#include "CommonLibs/User/UserPorts.h"

namespace pelio {

// Puts up the login screen in a stack of its own, over the given screen or the root.
class AccountLoginPresenter : public LoginPresenter {
public:
    void presentLogin(PLVUserLoginVCShowType type, QObject* controller,
                      std::function<void(PLVLoginResult)> closure) override;
};

} // namespace pelio
