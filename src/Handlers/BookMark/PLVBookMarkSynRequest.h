#pragma once

#include "CommonLibs/Network/PLVCustomRequest.h"

#include <QJsonArray>

namespace pelio {

// The user default that holds the server's mark of the last full synchronisation.
inline constexpr QLatin1StringView kLastSyncMarkKey{"t_succ"};

// Sends the shelf's changes to the bookmark server. It speaks for the user and the shelf of the moment it was made.
class PLVBookMarkSynRequest : public PLVCustomRequest {
public:
    enum class Style { FullSync = 0, Upload = 1 };

    PLVBookMarkSynRequest(Style style, const QJsonArray& records);

    QString requestUrl() const override { return "/api/pelioios/act/"; }
    PLVRequestMethod requestMethod() const override { return PLVRequestMethod::Post; }
    RequestParams requestArgument() const override { return {{"data", m_data}}; }
    PLVRequestEncryptType encryptType() const override { return PLVRequestEncryptType::DataMember; }
    QStringList encryptReqParams() const override { return {"data"}; }

    // The reply's "data": the server's records under "detail", and its mark under "t_succ".
    std::optional<QJsonObject> responseBusinessObject() const override;

private:
    QString m_data;
};

} // namespace pelio
