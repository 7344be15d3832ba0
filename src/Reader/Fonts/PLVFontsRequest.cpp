/*
 * Builds the signed arguments of the font list request: the sign is an MD5 digest over three texts
 * joined in fixed order.
 */
#include "Reader/Fonts/PLVFontsRequest.h"

#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Utilities/Text.h"

namespace pelio {

RequestParams PLVFontsRequest::requestArgument() const {
    const QString signedText = PLVAppSettings::sharedInstance().simulatedSN() + appConfig("signFonts") + timeStampStr();
    return {{"timestamp", timeStampStr()}, {"sign", md5HexString(signedText)}};
}

} // namespace pelio
