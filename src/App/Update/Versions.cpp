/*
 * Reads the package's version strings and compares versions by padding their numbers with zeros.
 */
#include "App/Update/Versions.h"

#include "CommonLibs/Settings/PLVAppSettings.h"
#include "Platform/System/PropertyList.h"
#include "Platform/System/Resources.h"

#include <QRegularExpression>

namespace pelio {
namespace {

QString bundleValue(const QString& key) {
    // A non-empty configured value wins; the property list is read only without one, and a key
    // missing there gives an empty string.
    const QString configured = appConfig(key);
    return configured.isEmpty() ? PropertyList::read(resourcePath("config/Info.plist")).toMap()[key].toString()
                                : configured;
}

// Pads every run of digits to one width, after which plain text order is numeric order.
QString sortable(const QString& version, qsizetype width) {
    // The two alternatives cover every character, so nothing is dropped; group 1 is set only for
    // digits.
    static const QRegularExpression runs("([0-9]+)|[^0-9]+");
    QString padded;
    for (const QRegularExpressionMatch& run : runs.globalMatch(version))
        padded += run.hasCaptured(1) ? run.captured().rightJustified(width, '0') : run.captured();
    return padded;
}

} // namespace

QString bundleVersion() {
    return bundleValue("CFBundleVersion");
}

QString bundleShortVersion() {
    return bundleValue("CFBundleShortVersionString");
}

bool isVersionGreater(const QString& version, const QString& other) {
    constexpr qsizetype kLongestVersion = 256;
    // No run can be longer than this width. For "4.10" and "4.9" it is 4, giving "0004.0010" above
    // "0004.0009". Where one version merely continues the other, the longer is greater: "4.9.0" is
    // above "4.9".
    const qsizetype width = std::min(std::max(version.size(), other.size()), kLongestVersion);
    return sortable(version.left(width), width) > sortable(other.left(width), width);
}

} // namespace pelio
