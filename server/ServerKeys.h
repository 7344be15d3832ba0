#pragma once

#include <QByteArray>
#include <QString>

namespace pelio::server {

// The keys with which the server seals what only it may make (receipts, outside orders, hand-offs, outside accounts'
// tokens). Each is a setting of the server's own in `server/Sandboxes.plist`, never a constant of the code, so that
// whoever runs a server sets keys of their own there. Empty, with the missing setting reported, when it is not set:
// nothing is then sealed with it, and nothing passes for sealed.
QByteArray serverKey(const QString& name);

} // namespace pelio::server
