#pragma once

#include "CommonLibs/Network/RequestTypes.h"

namespace pelio {

// Puts "http://" in front of an address that has no scheme. An empty address stays empty.
QString withScheme(const QString& address);

// "a=1&b=2", percent-encoded.
QString encodedQuery(const RequestParams& params);

// Adds an encoded query to the address, behind its own query and in front of its fragment.
QString appendingQuery(const QString& url, const QString& query);

} // namespace pelio
