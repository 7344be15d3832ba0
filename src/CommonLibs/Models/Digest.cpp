/*
 * Joins the configured tag and the fields with underscores, in the given order, and takes the MD5
 * of that.
 */
#include "CommonLibs/Models/Digest.h"

#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Utilities/Text.h"

namespace pelio {

QString verificationDigest(const QStringList& fields) {
    static const QString tag = appConfig("verificationTag");
    return md5HexString(tag + '_' + fields.join('_'));
}

} // namespace pelio
