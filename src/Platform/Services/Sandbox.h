#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

namespace pelio {

// Tells an outside service's sandbox what the app asked of it. With an empty `address` it fails at once.
void postToSandbox(const QString& address, const QJsonObject& call, std::function<void(bool accepted)> completion = {});
// The same for a call whose answer matters: the sandbox's JSON object, or nothing when it refused or did not answer.
void askSandbox(const QString& address, const QJsonObject& call,
                std::function<void(const std::optional<QJsonObject>& answer)> completion);

} // namespace pelio
