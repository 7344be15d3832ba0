#pragma once

#include "Platform/System/Notification.h"

// What a headset or the desktop's media keys ask of whatever is being read aloud.
namespace pelio::RemoteControl {

inline constexpr Notification<> kPlay{"remoteControlPlayButtonTapped"};
inline constexpr Notification<> kPause{"remoteControlPauseButtonTapped"};
inline constexpr Notification<> kStop{"remoteControlStopButtonTapped"};
inline constexpr Notification<> kTogglePlayPause{"remoteControlTogglePlayPauseTapped"};
inline constexpr Notification<> kForward{"remoteControlForwardButtonTapped"};
inline constexpr Notification<> kBackward{"remoteControlBackwardButtonTapped"};
inline constexpr Notification<> kOther{"remoteControlOtherButtonTapped"};
inline constexpr Notification<> kEarPhoneDragOut{"remoteControlEarPhoneDragOut"};
inline constexpr Notification<> kPlayingInterruption{"remoteControlPlayingInterruption"};

} // namespace pelio::RemoteControl
