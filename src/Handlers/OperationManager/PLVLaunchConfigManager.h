#pragma once

#include "CommonLibs/Network/RequestTypes.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace pelio {

// The signature of the launch and activation reports: their clear "params", user and time, with the report's own
// constant, named by the setting `keyName`.
QString launchReportSignature(const RequestParams& params, const QString& keyName);

// What the launch report's reply brings.
struct PLVLaunchConfigModel {
    QJsonObject ad;
    QString locale;

    static PLVLaunchConfigModel initWithDict(const QJsonObject& data);
};

// Decides whether the launch sends its report with the advertising identifier, and takes note of the server's
// confirmation, after which this device id is not reported again. Main thread only.
class PLVLaunchConfigManager {
public:
    static PLVLaunchConfigManager& manager();

    // The JSON text of the report's parameters: {"ad":{"idfa":...}} while the identifier is unconfirmed, else {}.
    QString paramsValue() const;
    bool isSendLaunchConfigRequest() const;

    // Keeps the configuration and notes a confirmation of the identifier.
    void configModel(const PLVLaunchConfigModel& model);
    const std::optional<PLVLaunchConfigModel>& model() const { return m_model; }

private:
    PLVLaunchConfigManager() = default;

    void adHandle();

    std::optional<PLVLaunchConfigModel> m_model;
};

} // namespace pelio
