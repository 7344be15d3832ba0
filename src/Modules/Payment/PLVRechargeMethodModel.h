#pragma once

#include "Shared/Ports/LaterFeatures.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// Which recharge channels the server offers the user, parsed from the reply of the method-list request.
namespace pelio {

// The channel numbers that recharge screens and the product grid pass around.
enum class PLVRechargeChannel : qint64 { AppStore = 0, WechatPay = 1, Tolvex = 2, Other = -1 };

// The server's mode ids; only an exact text matches.
enum class PLVRechargeModelIDType { Tolvex, WechatPay, Apple, Other };

std::optional<PLVRechargeModelIDType> modelIDFromRaw(const QString& raw);
QString rawModelID(PLVRechargeModelIDType type);
PLVRechargeChannel channelOf(PLVRechargeModelIDType type);

// One channel.
struct PLVRechargeMethodItemModel {
    static constexpr const char* keyName = "name";
    static constexpr const char* keyModelID = "modeId";

    std::optional<QString> name;
    PLVRechargeModelIDType modelID = PLVRechargeModelIDType::Other;

    static PLVRechargeMethodItemModel initWithDict(const std::optional<QJsonObject>& entry);

    QString rawModelID() const { return pelio::rawModelID(modelID); }
    PLVRechargeChannel rechargeChannel() const { return channelOf(modelID); }

    // The gift of the channel's last product that carries one: its number and unit.
    struct Discount {
        std::optional<int> number;
        std::optional<QString> unit;
    };
    Discount discountInfo() const;
};

struct PLVRechargeMethodModel {
    qint64 status = -1;
    std::optional<QString> message = QString();
    // Absent unless a successful reply with data was read.
    std::optional<QList<PLVRechargeMethodItemModel>> payModes;
    bool enableMiguPay = false;
    bool hasThirdPartyPay = false;
    std::optional<QString> bottomHint;

    static PLVRechargeMethodModel initWithDict(const std::optional<QJsonObject>& reply);

    bool needLogin() const { return status == 20001 || status == 20002 || status == 10004; }
};

// What the shell and the purchase flow need of the model: the status, whether to log in again, and the channels
// in the server's order.
RechargeMethods rechargeMethodsOf(const PLVRechargeMethodModel& model);

} // namespace pelio
