#pragma once

#include "Platform/System/Notification.h"

#include <QString>

#include <functional>

class QWindow;

// The application's states. Minimising and restoring the window are leaving and returning.
namespace pelio::LifeCycle {

enum class State { Active, Inactive, Background };

inline constexpr Notification<> kWillResignActive{"Application.WillResignActive"};
inline constexpr Notification<> kDidEnterBackground{"Application.DidEnterBackground"};
inline constexpr Notification<> kWillEnterForeground{"Application.WillEnterForeground"};
inline constexpr Notification<> kDidBecomeActive{"Application.DidBecomeActive"};
// Follows the resign-active and background steps when the process is about to end. Observers save at once what they
// would have saved later; the queues run dry after it.
inline constexpr Notification<> kWillTerminate{"Application.WillTerminate"};

State state();

void enterBackground();
void enterForeground();
// Runs every step up to the exit, once, and leaves the main loop.
void terminate();

// Lets the window, SIGTERM and SIGINT drive the states.
void follow(QWindow* window);

// Hands an http, https or store link, or a link to the WeChat, Tolvex or messaging program, to the system, which
// counts as leaving the app. False when it could not be
// handed over; `failed` runs, on the main thread, when the system took it but then could not open it.
bool openOutsideLink(const QString& link, std::function<void()> failed = {});
// Replaces the system as the receiver of outside links. The opener answers at once whether it took the link, and
// calls `failed` when a link it took could not be opened after all.
using OutsideLinkOpener = std::function<bool(const QString& link, std::function<void()> failed)>;
void setOutsideLinkOpener(OutsideLinkOpener opener);
// A program of the app's own that stands in for an outside one takes the links of its scheme before the system is
// asked; it answers whether it took the link, and one that is not there lets the system have it.
using LinkTaker = std::function<bool(const QString& link)>;
void setLinkTaker(const QString& scheme, LinkTaker taker);

} // namespace pelio::LifeCycle
