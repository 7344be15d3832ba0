#pragma once

#include "Platform/System/Notification.h"

namespace pelio {

// The login screen is about to close, with and without a login.
inline constexpr Notification<> kUserLoginSuccessCloseLoginView{"NotificationUserLoginSuccessCloseLoginView"};
inline constexpr Notification<> kUserCloseLoginView{"NotificationUserCloseLoginView"};

// A new account has been registered and logged in: the login screen closes as after a login.
inline constexpr Notification<> kUserDidRegister{"NotificationUserDidRegister"};

inline constexpr Notification<> kForgotPasswordSuccess{"NotificationForgotPasswordSucces"};
inline constexpr Notification<> kModifyPasswordSuccess{"NotificationModifyPasswordSucces"};
// The user's record already has the new nickname.
inline constexpr Notification<> kModifyNickNameSuccess{"NotificationModifyNickNameSucces"};

} // namespace pelio
