#pragma once

#include <QByteArray>
#include <QString>

namespace pelio::server {

// The month's picture bundle for the sign-in game, drawn here: the plant's stages, its fruit, the ground and the
// background, each at @2x and @3x, in a folder "beanImages". The same version always gives the same bytes.
QByteArray signInBundle(const QString& version);
// Whether a version is one that signInBundle() can make: "seed_", a year and month, "_" and a number.
bool isSignInBundleVersion(const QString& version);

// The picture of a prize of that kind, as PNG.
QByteArray prizePicture(int prizeType);

} // namespace pelio::server
