#pragma once

#include "Platform/System/Clock.h"
#include "Platform/System/Notification.h"

#include <QVariantMap>

// What reaches the app from the system around it. Whoever stands in for the system posts these.
namespace pelio::SystemEvents {

// Another program handed over a link.
inline constexpr Notification<QString> kOpenLink{"System.OpenLink"};
// A push message arrived, or the user chose one.
inline constexpr Notification<QVariantMap> kRemoteNotification{"System.RemoteNotification"};

enum class FetchResult { NewData = 0, NoData = 1, Failed = 2 };
using FetchCompletion = std::function<void(FetchResult)>;
// The app may look for news. The observer calls the completion once.
inline constexpr Notification<FetchCompletion> kBackgroundFetch{"System.BackgroundFetch"};
// From now on, posts kBackgroundFetch at this interval while the app is in the background.
void setBackgroundFetchInterval(Duration interval);

enum class RemoteControlEvent { Play = 100, Pause, Stop, TogglePlayPause, NextTrack, PreviousTrack };
inline constexpr Notification<RemoteControlEvent> kRemoteControl{"System.RemoteControl"};
inline constexpr Notification<> kAudioOutputLost{"System.AudioOutputLost"};
inline constexpr Notification<> kAudioInterruptionBegan{"System.AudioInterruptionBegan"};
// The battery's charge moved.
inline constexpr Notification<> kBatteryLevelChanged{"System.BatteryLevelChanged"};
// The clock jumped: a new day began, the time zone changed or the user set the time.
inline constexpr Notification<> kSignificantTimeChange{"System.SignificantTimeChange"};

} // namespace pelio::SystemEvents
