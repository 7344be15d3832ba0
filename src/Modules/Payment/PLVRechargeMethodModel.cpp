/*
 * Turns the server's reply about recharge channels into a model, and that model into the plain
 * numbers that other modules take. The table kModes ties each mode id to its raw text, channel and
 * product kind, and the lookups in both directions go through it. Parsing checks the status, then
 * the data, then builds an item from each object in "payModes". Discounts are not part of parsing:
 * they are worked out on demand from the shared product lists.
 */
#include "Modules/Payment/PLVRechargeMethodModel.h"

#include "Modules/Payment/PLVRechargeItemManager.h"
#include "Platform/System/Resources.h"

#include <QJsonArray>

namespace pelio {

namespace {

struct ModeRow {
    PLVRechargeModelIDType type;
    const char* raw;
    PLVRechargeChannel channel;
    std::optional<PLVRechargeProductType> products;
};

// Other must stay at index 3, which rowOf returns for a type without a row; a mode inserted before
// it shifts that index.
constexpr ModeRow kModes[] = {
    {PLVRechargeModelIDType::Tolvex, "1", PLVRechargeChannel::Tolvex, PLVRechargeProductType::Tolvex},
    {PLVRechargeModelIDType::WechatPay, "4", PLVRechargeChannel::WechatPay, PLVRechargeProductType::WechatPay},
    {PLVRechargeModelIDType::Apple, "6", PLVRechargeChannel::AppStore, PLVRechargeProductType::IAP},
    {PLVRechargeModelIDType::Other, "-1", PLVRechargeChannel::Other, std::nullopt},
};

const ModeRow& rowOf(PLVRechargeModelIDType type) {
    for (const ModeRow& row : kModes) {
        if (row.type == type)
            return row;
    }
    return kModes[3];
}

// A number, or a text that reads whole as one.
std::optional<qint64> integerOf(const QJsonValue& value) {
    // The cast cuts a fraction off, so the number 200.7 reads as 200, while the text "200.7" is
    // refused by toLongLong.
    if (value.isDouble())
        return static_cast<qint64>(value.toDouble());
    bool ok = false;
    const qint64 number = value.toString().trimmed().toLongLong(&ok);
    return value.isString() && ok ? std::optional(number) : std::nullopt;
}

} // namespace

std::optional<PLVRechargeModelIDType> modelIDFromRaw(const QString& raw) {
    for (const ModeRow& row : kModes) {
        if (raw == QLatin1String(row.raw))
            return row.type;
    }
    return std::nullopt;
}

QString rawModelID(PLVRechargeModelIDType type) {
    return QString::fromLatin1(rowOf(type).raw);
}

PLVRechargeChannel channelOf(PLVRechargeModelIDType type) {
    return rowOf(type).channel;
}

PLVRechargeMethodItemModel PLVRechargeMethodItemModel::initWithDict(const std::optional<QJsonObject>& entry) {
    PLVRechargeMethodItemModel item;
    if (!entry)
        return item;
    if (const QJsonValue name = entry->value(keyName); name.isString())
        item.name = name.toString();
    // The id counts only as text: a numeric 4 leaves the item at Other, just as an unknown text
    // does.
    if (const QJsonValue id = entry->value(keyModelID); id.isString())
        item.modelID = modelIDFromRaw(id.toString()).value_or(PLVRechargeModelIDType::Other);

    // The App Store entry takes the app's own name even if the server sent none. Other entries get
    // the suffix unless they already end in it, and one without a name stays without.
    if (item.modelID == PLVRechargeModelIDType::Apple) {
        item.name = localized("StringRechargeAppStoreName");
    } else if (item.name) {
        const QString suffix = localized("StringRechargeMethodNameSurfix");
        if (!item.name->endsWith(suffix))
            *item.name += suffix;
    }
    return item;
}

PLVRechargeMethodItemModel::Discount PLVRechargeMethodItemModel::discountInfo() const {
    const std::optional<PLVRechargeProductType> type = rowOf(modelID).products;
    if (!type)
        return {};
    PLVRechargeItemManager& manager = PLVRechargeItemManager::sharedInstance();
    if (!manager.allProducts())
        manager.loadPruducts();
    if (!manager.allProducts() || !manager.allProducts()->contains(*type))
        return {};
    Discount discount;
    // A product without a gift leaves the earlier find in place: gift numbers 5, 8, 0 give 8, with
    // the unit of that second product.
    for (const PelioPayProductModel& product : manager.allProducts()->value(*type)) {
        if (product.discountNumber != 0)
            discount = {product.discountNumber, product.discountUnit};
    }
    return discount;
}

PLVRechargeMethodModel PLVRechargeMethodModel::initWithDict(const std::optional<QJsonObject>& reply) {
    PLVRechargeMethodModel model;
    if (!reply || !reply->contains("status"))
        return model;
    const std::optional<qint64> status = integerOf(reply->value("status"));
    if (!status)
        return model;
    model.status = *status;
    const QJsonValue message = reply->value("message");
    model.message = message.isString() ? std::optional(message.toString()) : std::nullopt;
    // A refusal still hands on its status and message, which needLogin and the caller rely on.
    if (model.status != 200 || !reply->value("data").isObject())
        return model;

    const QJsonObject data = reply->value("data").toObject();
    QList<PLVRechargeMethodItemModel> modes;
    for (const QJsonValue entry : data.value("payModes").toArray()) {
        if (!entry.isObject())
            continue;
        const PLVRechargeMethodItemModel item = PLVRechargeMethodItemModel::initWithDict(entry.toObject());
        if (item.modelID == PLVRechargeModelIDType::WechatPay || item.modelID == PLVRechargeModelIDType::Tolvex)
            model.hasThirdPartyPay = true;
        // Unknown modes are left out, so the list can be empty, which means something else than
        // absent: the reply was good but named no known channel.
        if (item.modelID != PLVRechargeModelIDType::Other)
            modes << item;
    }
    const QJsonValue partner = data.value("miguPay");
    // Only a JSON number switches this on; the text "1" leaves it off.
    model.enableMiguPay = partner.isDouble() && static_cast<qint64>(partner.toDouble()) == 1;
    if (const QJsonValue hint = data.value("hints").toObject().value("FBHintBottom"); hint.isString())
        model.bottomHint = hint.toString();
    model.payModes = modes;
    return model;
}

RechargeMethods rechargeMethodsOf(const PLVRechargeMethodModel& model) {
    RechargeMethods methods;
    methods.status = static_cast<int>(model.status);
    methods.needLogin = model.needLogin();
    methods.enableMiguPay = model.enableMiguPay;
    methods.hasThirdPartyPay = model.hasThirdPartyPay;
    // An absent list and an empty one both give no channels here; the status tells them apart.
    for (const PLVRechargeMethodItemModel& item : model.payModes.value_or(QList<PLVRechargeMethodItemModel>()))
        methods.channels.append(static_cast<int>(item.rechargeChannel()));
    return methods;
}

} // namespace pelio
