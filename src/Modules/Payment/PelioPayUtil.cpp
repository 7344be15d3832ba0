#include "Modules/Payment/PelioPayUtil.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Network/HttpExchange.h"
#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Utilities/Aes.h"
#include "CommonLibs/Utilities/Json.h"
#include "CommonLibs/Utilities/Text.h"
#include "Modules/Payment/PayCodes.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QUuid>

#include <atomic>

namespace pelio {

namespace {

PelioPayEnDecryptDelegate* g_delegate = nullptr;
std::atomic<bool> g_logEnabled = false;

// The key text's bytes, cut at 32 or padded with zero bytes.
QByteArray storageKeyBytes(const QString& keyText) {
    QByteArray key = keyText.toUtf8().left(Aes::kKeySize);
    key.append(QByteArray(Aes::kKeySize - key.size(), '\0'));
    return key;
}

QString firstHost(PLVRequestBusinessType type, const char* configKey) {
    const QStringList hosts = PLVAppInfoManager::sharedInstance().getHostsByBussinessType(type);
    for (const QString& host : hosts) {
        if (!host.isEmpty())
            return host;
    }
    return appConfig(configKey);
}

} // namespace

namespace PelioPayUtil {

void setDelegate(PelioPayEnDecryptDelegate* delegate) {
    g_delegate = delegate;
}

RequestParams generateRealParamsFrom(const RequestParams& params, bool encrypt) {
    RequestParams real = params;
    real.remove("host");
    real["timestamp"] = QString::number(Clock::secondsSinceEpoch());
    if (encrypt) {
        real["resEncryptType"] = "1";
        real["reqEncryptType"] = "1";
    }
    return real;
}

QString requestSignParamOnlyValue(const RequestParams& params, const QString& signKey) {
    // The map keeps its names in code-unit order.
    QString text;
    for (const QString& value : params)
        text += value;
    return md5HexString(text + signKey);
}

void signForParams(RequestParams& params, const QStringList& keys, const QString& signKey) {
    RequestParams taken;
    for (const QString& key : keys) {
        if (!params.value(key).isEmpty())
            taken[key] = params.value(key);
    }
    params["sign"] = requestSignParamOnlyValue(taken, signKey);
}

QString requestSignParamValueAndKey(const QJsonObject& params) {
    QStringList pairs;
    // QJsonObject keeps its keys sorted by code unit.
    for (auto it = params.begin(); it != params.end(); ++it)
        pairs.append(it.key() + "=" + jsonText(it.value()));
    return md5HexString(pairs.join('&') + appConfig("signOperations"));
}

void encryptForParams(RequestParams& params, const QStringList& keys) {
    QStringList names;
    for (const QString& key : keys) {
        const QString value = params.value(key);
        if (value.isEmpty()) {
            params.remove(key);
            continue;
        }
        names.append(key);
        if (const std::optional<QString> scrambled = m9EncryptWithPara(value)) {
            params[key] = *scrambled;
        } else {
            PelioPayLog::write(QString("加密参数%1 加密失败,返回nil").arg(key));
            params.remove(key);
        }
    }
    params["reqEncryptParam"] = names.join(':');
}

std::optional<QString> m9EncryptWithPara(const QString& text) {
    if (!g_delegate)
        return QString();
    const std::optional<QByteArray> answer = g_delegate->sdkM9EncodeDataWithOrg(text.toUtf8());
    if (!answer)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString protectedText = utf8.decode(*answer);
    if (utf8.hasError())
        return std::nullopt;
    return protectedText;
}

std::optional<QString> m9EncryptWithDict(const QJsonObject& object) {
    std::optional<QString> protectedText = m9EncryptWithPara(toJsonText(object));
    if (!protectedText)
        PelioPayLog::write("加密参数data 加密失败,返回nil");
    return protectedText;
}

std::optional<QJsonValue> m9DecryptData(const QByteArray& scrambled) {
    if (!g_delegate)
        return std::nullopt;
    const std::optional<QByteArray> clear = g_delegate->sdkM9DecodeDataWithOrg(scrambled);
    if (!clear)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*clear, &error);
    if (error.error == QJsonParseError::NoError) {
        if (document.isObject())
            return QJsonValue(document.object());
        if (!document.array().isEmpty())
            return QJsonValue(document.array());
        PelioPayLog::write("服务器返回的数据不是字典,返回数据解密后为" + PelioPayLog::describe(document.array()));
        return std::nullopt;
    }
    // A bare number, text or null decodes, but is no reply the module can use.
    const QJsonArray bare = QJsonDocument::fromJson("[" + *clear + "]").array();
    if (bare.size() == 1)
        PelioPayLog::write("服务器返回的数据不是字典,返回数据解密后为" + PelioPayLog::describe(bare.first()));
    return std::nullopt;
}

QByteArray dataFromBase64String(const QString& text) {
    static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    QByteArray bytes;
    quint32 group = 0;
    int count = 0;
    for (const QChar c : text) {
        if (c.unicode() > 0x7F)
            return {};
        const size_t index = kAlphabet.find(static_cast<char>(c.unicode()));
        if (index == std::string_view::npos)
            continue;
        group = (group << 6) | static_cast<quint32>(index);
        if (++count == 4) {
            bytes.append(static_cast<char>(group >> 16)).append(static_cast<char>(group >> 8));
            bytes.append(static_cast<char>(group));
            group = 0;
            count = 0;
        }
    }
    if (count == 3) {
        group <<= 6;
        bytes.append(static_cast<char>(group >> 16)).append(static_cast<char>(group >> 8));
    } else if (count == 2) {
        group <<= 12;
        bytes.append(static_cast<char>(group >> 16));
    }
    return bytes;
}

std::optional<QByteArray> AES256EncryptWithKey(const QString& key, const QByteArray& data) {
    return Aes::encrypt256Cbc(storageKeyBytes(key), QByteArray(Aes::kBlockSize, '\0'), data);
}

std::optional<QByteArray> AES256DecryptWithKey(const QString& key, const QByteArray& data) {
    return Aes::decrypt256Cbc(storageKeyBytes(key), QByteArray(Aes::kBlockSize, '\0'), data);
}

QString createSessionID() {
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (!uuid.isEmpty())
        return md5HexString(uuid);
    const quint32 random = QRandomGenerator::system()->generate() % 4294967295U;
    return md5HexString(QString("%1").arg(random, 8, 16, QChar('0')));
}

bool checkRequestParamsWithParams(const RequestParams& params, const QStringList& keys) {
    for (const QString& key : keys) {
        if (params.value(key).isEmpty()) {
            PelioPayLog::write("缺少必传参数 " + key);
            return false;
        }
    }
    return true;
}

bool isNetworkExist() {
    return PLVNetWorkManager::isReachable();
}

int failureCode(const HttpReply& reply) {
    // The server was reached and failed: telling the reader to check the network would send them the wrong way.
    if (reply.isServerFailure())
        return PayCode::kBadReply;
    const QString& error = reply.error;
    if (error == "TemporaryNetworkFailureError" || error == "NetworkSessionFailedError")
        return PayCode::kNoNetwork;
    if (error == "ConnectionRefusedError" || error == "ProtocolUnknownError" || error == "no server address")
        return PayCode::kCannotConnect;
    if (error == "HostNotFoundError")
        return PayCode::kHostNotFound;
    if (reply.isTimedOut() || error == "TimeoutError")
        return PayCode::kTimedOut;
    return PayCode::kTransportFailed;
}

void handleFailure(const HttpReply& reply, const PayCompletion& completion) {
    PelioPayLog::write(QString("请求失败,错误信息: error = %1, status = %2").arg(reply.error).arg(reply.status));
    const int code = failureCode(reply);
    // The transfer's own description quotes the address, and with it the reader's identifiers: its name stands in.
    const QString message = reply.error.isEmpty() ? QString("网络异常") : reply.error;
    const QJsonObject returnDict{{"message", message}};
    PelioPayLog::write(QString("请求失败,返回错误信息: error = %1, returnDict= %2")
                           .arg(reply.error, PelioPayLog::describe(returnDict)));
    complete(completion, code, returnDict);
}

QString payHost() {
    return firstHost(PLVRequestBusinessType::Pay, "innerPayServer");
}

QString spendHost() {
    return firstHost(PLVRequestBusinessType::Spend, "innerSpendServer");
}

} // namespace PelioPayUtil

namespace PelioPayLog {

void setEnabled(bool enabled) {
    g_logEnabled = enabled;
}

bool isEnabled() {
    return g_logEnabled;
}

void write(const QString& line) {
    if (g_logEnabled)
        Log::info("payment", line);
}

bool isSecretKey(const QString& key) {
    static const QStringList kSecrets{"receipt", "sign", "key", "data", "payInfo", "iosSession", "session"};
    return kSecrets.contains(key);
}

QString describe(const RequestParams& params) {
    QStringList pairs;
    for (auto it = params.begin(); it != params.end(); ++it)
        pairs.append(it.key() + " = " + (isSecretKey(it.key()) ? QString("<hidden>") : it.value()));
    return "{" + pairs.join(", ") + "}";
}

QString describe(const QJsonValue& value) {
    if (value.isObject()) {
        QStringList pairs;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            pairs.append(it.key() + " = " + (isSecretKey(it.key()) ? QString("<hidden>") : describe(it.value())));
        return "{" + pairs.join(", ") + "}";
    }
    if (value.isArray()) {
        QStringList items;
        for (const QJsonValue item : value.toArray())
            items.append(describe(item));
        return "[" + items.join(", ") + "]";
    }
    return jsonText(value);
}

} // namespace PelioPayLog

} // namespace pelio
