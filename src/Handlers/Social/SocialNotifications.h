#pragma once

#include "Platform/System/Notification.h"

namespace pelio {

// The outcome of an authorisation. A success is followed by one of the two profile notifications.
inline constexpr Notification<> kQQLoginSuccess{"NotificationQQLoginSuccess"};
inline constexpr Notification<> kQQLoginFail{"Notification_QQ_Login_Fail"};
// Also posted for an authorisation that was asked for in order to share; no profile follows then.
inline constexpr Notification<> kWBLoginSuccess{"NotificationWBLoginSuccess"};
inline constexpr Notification<> kWBLoginFailed{"NotificationWBLoginFailed"};
inline constexpr Notification<> kWXLoginSuccess{"NotificationWXLoginSuccess"};
inline constexpr Notification<> kWXLoginFailed{"NotificationWXLoginFailed"};

// The user manager now holds the outside account's nickname, avatar address and id.
inline constexpr Notification<> kUpdateThirdUserinfo{"NotificationUpdateThirdUserinfo"};
inline constexpr Notification<> kFailedGetThirdUserinfo{"NotificationFailedGetThirdUserinfo"};

inline constexpr Notification<> kShareSuccess{"NotificationShareSuccess"};
inline constexpr Notification<> kShareCancel{"NotificationShareCancel"};
inline constexpr Notification<> kShareFail{"NotificationShareFail"};

// The verdicts of WeChat Pay and Tolvex.
inline constexpr Notification<> kThirdPartyPaySuccess{"NotificationThirdPartyPaySuccess"};
inline constexpr Notification<> kThirdPartyPayCancel{"NotificationThirdPartyPayCancel"};
inline constexpr Notification<> kThirdPartyPayFail{"NotificationThirdPartyPayFail"};
inline constexpr Notification<> kThirdPartyPayProcessing{"NotificationThirdPartyPayProcessing"};
inline constexpr Notification<> kThirdPartyPayBadNetwork{"NotificationThirdPartyPayBadNetwork"};

} // namespace pelio
