/*
 * Collects the paths, the screen size and the font size that the reader starts with. Constructing
 * one may also write to the app settings.
 */
#include "Content/ReaderData/EKOReadConfig.h"

#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Utilities/Text.h"
#include "Platform/System/Device.h"
#include "Platform/System/Resources.h"

#include <QDir>

namespace pelio {

EKOReadConfig::EKOReadConfig()
    : configDir(resourcePath("EkoniaRes")), cacheDir(QDir::tempPath()), skinDir(resourcePath("readerSkin")),
      defaultFontPath(resourcePath("font/fzlth.ttf")) {
    const DeviceProfile& device = Device::profile();
    // The size is multiplied by the scale to get pixels: 390 by 844 at scale 3 becomes 1170 by
    // 2532.
    screenWidth = device.screenSize.width() * device.scale;
    screenHeight = device.screenSize.height() * device.scale;

    PLVAppSettings& settings = PLVAppSettings::sharedInstance();
    const auto storedSize =
        static_cast<int>(integerValue(settings.readAppSettingsValueWithKey(kFontSizeSetting).toString()));
    // A size of zero or below counts as unset; fontSize then keeps its initial 18, and that is
    // stored.
    if (storedSize > 0)
        fontSize = storedSize;
    else
        settings.saveAppSettingWithKey(kFontSizeSetting, QString::number(kDefaultFontSize));
}

} // namespace pelio
