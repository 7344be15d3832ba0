#pragma once

#include <QJsonObject>
#include <QString>

namespace pelio {

inline constexpr QLatin1StringView kAppLinkScheme{"vadavizudid"};
inline constexpr QLatin1StringView kSiblingLinkScheme{"davaravaviru"};

enum class PLVCommandSource {
    None = 0,
    PushAtLaunch = 1,
    PushWhileRunning = 3,
    LocalNotification = 4,
    InsideApp = 5,
    OtherApp = 6,
};

// A link that the router understands, with `params` as escaped JSON.
QString makeAppLink(const QString& module, const QString& action, const QJsonObject& params = {});

// Port: the command router. Screens never act on an app link themselves.
class AppLinkRouter {
public:
    virtual ~AppLinkRouter() = default;

    // Whether the command was recognised and its steps were started.
    virtual bool handleCommandUrl(const QString& /*url*/, PLVCommandSource /*source*/) { return false; }
};

// Opens the app's own page in the store (the setting "storePageURL") in the desktop's browser, or tells the user that
// there is none or that the browser could not be reached.
void openStorePage();

} // namespace pelio
