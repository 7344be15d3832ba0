#pragma once

class QUrl;

namespace pelio {

// Whether the address has the scheme, host and port of one of the product's own pages: those that the configuration or
// the server names, and those of the setting "trustedPageHosts". Only such a page gets the bridge and learns who the
// user is.
bool isTrustedPage(const QUrl& url);

} // namespace pelio
