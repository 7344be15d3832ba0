#pragma once

#include <QString>

// Stands in for the hot-fix service: it downloads nothing and runs nothing. With an address it only reports the start,
// without the secret or the key.
namespace pelio::HotFix {

struct Credentials {
    QString appId;
    QString appSecret;
    QString privateKey;
};

void start(const QString& address, const Credentials& credentials);

} // namespace pelio::HotFix
