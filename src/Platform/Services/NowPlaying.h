#pragma once

#include "Platform/System/SystemEvents.h"

#include <QImage>
#include <QString>

#include <optional>

// What the desktop shows of the book being read aloud, and the commands that come back from its media keys, player
// panels and headsets. On a desktop with a session bus both travel as the desktop's media player protocol; without
// one they stay here, where they can still be read and given.
namespace pelio::NowPlaying {

struct Info {
    QString title;                 // the chapter
    std::optional<QString> artist; // "<book> - <author>"
    QImage artwork;
};

void setInfo(const std::optional<Info>& info);
std::optional<Info> info();

// Commands reach the app only between these two.
void beginReceivingRemoteControlEvents();
void endReceivingRemoteControlEvents();
bool isReceivingRemoteControlEvents();

// Where every command enters: the bus, the media keys, and tests. Posted as SystemEvents::kRemoteControl while
// commands are received, dropped otherwise.
void deliver(SystemEvents::RemoteControlEvent command);

// Whether the player is shown as playing.
void setPlaying(bool playing);

} // namespace pelio::NowPlaying
