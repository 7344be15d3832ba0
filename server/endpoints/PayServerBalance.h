#pragma once

#include "server/Site.h"

namespace pelio::server {

// The pay server reads the bean balance at the path where the account server checks a user. This server is both, and
// the key, made with the balance's own constant, tells which one is asked.
bool isBalanceRequest(const Site& site, const Request& request);
// For a balance request.
Response balanceXml(Site& site, const Request& request);

} // namespace pelio::server
