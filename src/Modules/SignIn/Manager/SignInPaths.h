#pragma once

#include <QString>

// Where the sign-in game keeps its files. The two directories are siblings, so that clearing old bundles never touches
// the prize list and pictures.
namespace pelio::SignInPaths {

// The month bundles: one ZIP and one directory per version. Made when asked for.
QString signInDir();
// The prize list and prize pictures. Made when asked for.
QString signInMoreDir();
QString prizeInfoPath();
// Empty for a version that is not one plain path component.
QString bundleZipPath(const QString& version);
QString bundleDirectory(const QString& version);

} // namespace pelio::SignInPaths
