#pragma once

#include "Platform/System/Notification.h"

#include <QString>

// How the app follows an upload. All are posted on the main thread.
namespace pelio {

struct TransportProgress {
    QString filePath;
    double progress = 0; // exactly 1 only when the file is complete
};

inline constexpr Notification<TransportProgress> kNewTransportBook{"NotificationPLVNewTransportBook"};
inline constexpr Notification<TransportProgress> kTransportBookProgressChanged{
    "NotificationPLVTransportBookProgressChanged"};
// Carries the path of the file that was cut off, which is gone by then.
inline constexpr Notification<QString> kTransportBookInterruption{"NotificationPLVTransportBookInterruption"};
inline constexpr Notification<> kBookshelfOverMax{"NotificationPLVBookshelfOverMax"};
// A received file was not put on the shelf after all.
inline constexpr Notification<> kTransportBookCoverCancle{"NotificationPLVTransportBookCoverCancle"};

} // namespace pelio
