#pragma once

#include "Platform/System/Notification.h"

#include <QString>

#include <optional>

namespace pelio {

inline constexpr Notification<> kUserDidLogin{"Notification_UserDidLogin"};
// Carries the server's status when the server refused; nothing for any other failure.
inline constexpr Notification<std::optional<int>> kUserLoginFail{"Notification_UserLoginFail"};
// The leaving user is still the current one.
inline constexpr Notification<> kUserWillLogout{"Notification_UserWillLogout"};
inline constexpr Notification<> kUserDidLogout{"Notification_UserDidLogout"};
// Follows both a login and a logout.
inline constexpr Notification<> kLoginLogoutUserDidChanged{"Notification_LoginLogoutUserDidChanged"};

// Carries the new user id. Posted at once, for activation, login and logout alike.
inline constexpr Notification<QString> kUserDidChanged{"Notification_UserDidChanged"};
// Carries the user id. Posted half a second later, when that user's shelf and reading records have been loaded.
inline constexpr Notification<QString> kUserDidChangedWithDataUpdated{"NotificationUserDidChangedWithDataUpdated"};

inline constexpr Notification<> kUpdateUserinfo{"NotificationUpdateUserinfo"};
inline constexpr Notification<> kUserVerificationSuccess{"Notification_UserVerificationSuccess"};
inline constexpr Notification<> kUserUpdateBalanceSuccess{"NotificationUserupdateBalanceSuccess"};
inline constexpr Notification<> kUserUpdateMiguBalanceSuccess{"NotificationUserupdateMiguBalanceSuccess"};
inline constexpr Notification<> kUserUpdateMonthlyInfoSuccess{"NotificationUserupdateMonthlyInfoSuccess"};
// What open web pages show about the user is out of date.
inline constexpr Notification<> kWebPageInfoExpired{"NotificationWebPageInfoExpired"};
// The feedback service's unread mark, or the time of its last reply, has changed.
inline constexpr Notification<> kCustomServiceResponseChange{"NotificationCustom_ServiceResponseChange"};

} // namespace pelio
