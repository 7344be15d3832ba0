#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>

namespace pelio {

// Tells an outside service's sandbox what the app asked of it. With an empty `address` it fails at once.
void postToSandbox(const QString& address, const QJsonObject& call, std::function<void(bool accepted)> completion = {});

} // namespace pelio
