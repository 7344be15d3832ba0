#pragma once

#include "CommonLibs/Network/PLVBaseRequest.h"

#include <QStringList>

namespace pelio {

// The base of the app's own requests: a time stamp, signatures, scrambling, and one attempt for each known host.
//
//     class PLVNewsRequest : public PLVCustomRequest {
//     public:
//         PLVNewsRequest() : PLVCustomRequest(PLVRequestBusinessType::Book) {}
//
//         QString requestUrl() const override { return "/iosapi/news"; }
//         PLVRequestMethod requestMethod() const override { return PLVRequestMethod::Post; }
//         RequestParams requestArgument() const override {
//             RequestParams params{{"timestamp", timeStampStr()}};
//             params["sign"] = requestSignParamOnlyValue(params, appConfig("signNews"));
//             return params;
//         }
//     };
//
//     std::make_shared<PLVNewsRequest>()->start(this, [](const Result<QJsonObject>& reply) { ... });
class PLVCustomRequest : public PLVBaseRequest {
public:
    explicit PLVCustomRequest(PLVRequestBusinessType type = PLVRequestBusinessType::Book);

    void setBusinessType(PLVRequestBusinessType type) { m_businessType = type; }
    PLVRequestBusinessType businessType() const { return m_businessType; }

    // Unix seconds when this object was made.
    const QString& timeStampStr() const { return m_timeStamp; }

    virtual PLVRequestEncryptType encryptType() const { return PLVRequestEncryptType::None; }
    // The parameters to scramble, after signing. Names that are not parameters are skipped.
    virtual QStringList encryptReqParams() const { return {}; }

    // Lower-case MD5 of the values in the order of their names, followed by the signing constant.
    static QString requestSignParamOnlyValue(const RequestParams& params, const QString& encKey);
    // The same over those of the listed parameters that are present.
    static QString requestSignParamOnlyValue(const RequestParams& params, const QStringList& signParams,
                                             const QString& encKey);

    // The host of the attempt under way, or the configured address of the business type.
    QString baseUrl() const override;
    std::optional<RequestParams> requestArgumentForEncrypt() const override;
    QString responseString() const override;

protected:
    int prepareAttempts() override;

private:
    PLVRequestBusinessType m_businessType;
    QString m_timeStamp;
    QStringList m_hosts;
};

} // namespace pelio
