#pragma once

#include <QJsonObject>
#include <QString>

namespace pelio {

// Tells an outside service's sandbox what the app asked of it. Does nothing when `address` is empty.
void postToSandbox(const QString& address, const QJsonObject& call);

} // namespace pelio
