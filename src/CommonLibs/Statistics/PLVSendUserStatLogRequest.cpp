#include "CommonLibs/Statistics/PLVSendUserStatLogRequest.h"

#include "CommonLibs/Network/Urls.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "Platform/System/Device.h"

namespace pelio {

PLVSendUserStatLogRequest::PLVSendUserStatLogRequest(QString log)
    : PLVCustomRequest(PLVRequestBusinessType::Statistics), m_log(std::move(log)) {
    setShouldIgnoreFilters(true);
}

QString PLVSendUserStatLogRequest::baseUrl() const {
    return withScheme(PLVAppSettings::sharedInstance().innerKQServer());
}

RequestParams PLVSendUserStatLogRequest::requestArgument() const {
    // What the server knows the device and the app by stays the same for the whole run, as read at the first upload.
    static const RequestParams device = [] {
        const PLVAppSettings& settings = PLVAppSettings::sharedInstance();
        const DeviceProfile& profile = Device::profile();
        const QSize pixels = profile.screenSize * profile.scale;
        RequestParams fields{{"ai", settings.softID()},
                             {"imei", settings.DeviceID()},
                             {"wh", QString("%1x%2").arg(pixels.width()).arg(pixels.height())},
                             {"mod", profile.model},
                             {"pbd", settings.dateVersion()},
                             {"apv", settings.innerVersion()},
                             {"pli", settings.channel()},
                             {"sdk", profile.systemVersion},
                             {"sn", settings.simulatedSN()},
                             {"ipli", settings.firstChannel()}};
        fields.removeIf([](const RequestParams::iterator& field) { return field.value().isEmpty(); });
        return fields;
    }();

    RequestParams form = device;
    // The protocol fixes the platform fields, and has two that are always empty.
    form.insert({{"ts", timeStampStr()},
                 {"log", m_log},
                 {"plf", "iOS"},
                 {"mnf", "Apple"},
                 {"brd", "Apple"},
                 {"msdk", "7.0.0"},
                 {"ext", ""},
                 {"fr", ""}});
    return form;
}

} // namespace pelio
