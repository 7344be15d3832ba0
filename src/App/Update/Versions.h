#pragma once

#include <QString>

namespace pelio {

// The package's own versions, from Info.plist unless the configuration names others.
QString bundleVersion();
QString bundleShortVersion();

// Compares as text, with each run of digits taken as a number: "4.10" is above "4.9".
bool isVersionGreater(const QString& version, const QString& other);

} // namespace pelio
