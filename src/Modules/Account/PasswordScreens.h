#pragma once

#include "Platform/System/Port.h"

namespace pelio {

class ViewController;

// Port: the screens on which a logged-in reader sets a new password, provided by the login flow.
class PasswordScreens {
public:
    virtual ~PasswordScreens() = default;

    // A new screen, confirmed by a security code sent to the bound mobile number or by the old password. Null while
    // there is none: the account page then offers no password row.
    virtual ViewController* modifyPasswordScreen(bool bySecurityCode) {
        (void)bySecurityCode;
        return nullptr;
    }
    virtual bool isAvailable() const { return false; }
};

} // namespace pelio
