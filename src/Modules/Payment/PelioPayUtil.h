#pragma once

#include "CommonLibs/Network/RequestTypes.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <functional>
#include <optional>

// Signing, protection and the small helpers that every payment request goes through.
namespace pelio {

struct HttpReply;

// How the app scrambles the module's request values and unscrambles its replies. Each answer is nothing when the
// operation is not offered or fails.
class PelioPayEnDecryptDelegate {
public:
    virtual ~PelioPayEnDecryptDelegate() = default;

    // The UTF-8 bytes of a text in, the UTF-8 bytes of its protected text (Base64) out.
    virtual std::optional<QByteArray> sdkM9EncodeDataWithOrg(const QByteArray& /*data*/) { return std::nullopt; }
    // Raw scrambled bytes in, the clear UTF-8 bytes out.
    virtual std::optional<QByteArray> sdkM9DecodeDataWithOrg(const QByteArray& /*data*/) { return std::nullopt; }
    // For hosts that offer their own cipher; the module itself never asks for them.
    virtual std::optional<QByteArray> sdkAESEncodeDataWithOrg(const QByteArray& /*data*/) { return std::nullopt; }
    virtual std::optional<QByteArray> sdkAESDecodeDataWithOrg(const QByteArray& /*data*/) { return std::nullopt; }
};

// What a payment completion is handed along with its code.
using PayCompletion = std::function<void(int code, const QJsonValue& data)>;

namespace PelioPayUtil {

// Not owned; set once at registration.
void setDelegate(PelioPayEnDecryptDelegate* delegate);

// A copy without "host", with "timestamp" and, when `encrypt`, both encryption flags "1".
RequestParams generateRealParamsFrom(const RequestParams& params, bool encrypt);
// Sets "sign" from the listed keys that have a value and the signing constant.
void signForParams(RequestParams& params, const QStringList& keys, const QString& signKey);
// MD5 of the values in the order of their names, then the constant.
QString requestSignParamOnlyValue(const RequestParams& params, const QString& signKey);
// MD5 of "a=1&b=2" in the order of the names, then the payment server's constant.
QString requestSignParamValueAndKey(const QJsonObject& params);
// Replaces each listed value by its protected form, drops empty ones, and names the protected ones in
// "reqEncryptParam".
void encryptForParams(RequestParams& params, const QStringList& keys);

// Empty without a delegate; nothing when its answer is not UTF-8 text.
std::optional<QString> m9EncryptWithPara(const QString& text);
std::optional<QString> m9EncryptWithDict(const QJsonObject& object);
// A dictionary or a non-empty list; nothing otherwise.
std::optional<QJsonValue> m9DecryptData(const QByteArray& scrambled);

// Lenient: characters outside the alphabet are skipped, a trailing lone character is dropped.
QByteArray dataFromBase64String(const QString& text);

// AES-256-CBC, zero vector, PKCS#7; the key text's bytes padded with zeros to 32. Nothing on any failure.
std::optional<QByteArray> AES256EncryptWithKey(const QString& key, const QByteArray& data);
std::optional<QByteArray> AES256DecryptWithKey(const QString& key, const QByteArray& data);

// 32 lower-case hexadecimal digits, new each time.
QString createSessionID();

// Whether every key has a non-empty value; logs the first that has none.
bool checkRequestParamsWithParams(const RequestParams& params, const QStringList& keys);
// Unknown counts as reachable.
bool isNetworkExist();

// The module's code for a failed transfer.
int failureCode(const HttpReply& reply);
// Calls the completion once with that code and {"message"}.
void handleFailure(const HttpReply& reply, const PayCompletion& completion);

// The payment server's address from the app information, else the configured one.
QString payHost();
QString spendHost();

} // namespace PelioPayUtil

// The module's log, off until the app turns it on. Values of secrets are masked.
namespace PelioPayLog {

void setEnabled(bool enabled);
bool isEnabled();
void write(const QString& line);
// The keys whose values never reach the log.
bool isSecretKey(const QString& key);
QString describe(const RequestParams& params);
QString describe(const QJsonValue& value);

} // namespace PelioPayLog

} // namespace pelio
