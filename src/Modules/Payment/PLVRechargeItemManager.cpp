/*
 * Keeps the recharge offers for each payment kind and finds monthly products by price. The shipped
 * property list is always the base, and a server reply, fresh or saved, is laid over it kind by
 * kind. loadPruducts builds the lists from disk, while handleProductListReply builds them from a
 * reply and saves that reply for the next start. The monthly lookups load the lists themselves if
 * nothing has done so yet.
 */
#include "Modules/Payment/PLVRechargeItemManager.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Files/PLVFileManager.h"
#include "Modules/Payment/PayCodes.h"
#include "Modules/Payment/PaymentParams.h"
#include "Modules/Payment/PelioPaySDK.h"
#include "Platform/System/Log.h"
#include "Platform/System/PropertyList.h"
#include "Platform/System/Resources.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace pelio {

namespace {

// Prices are compared as floats, where a parsed 19.9 need not equal a computed one bit for bit.
constexpr float kPriceTolerance = 0.001F;

// Empty, not absent, when the value is missing or not a text.
QString textOf(const QVariant& value) {
    return value.typeId() == QMetaType::QString ? value.toString() : QStringLiteral("");
}

// Texts and booleans are not converted and give nothing. The bound of 1e15 keeps a real within the
// range where whole numbers are exact, and also turns away infinity, which equals its own floor.
std::optional<qint64> integerOf(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Double:
        // A property list may write a whole number as a real; a fraction is no integer.
        if (const double number = value.toDouble(); number == std::floor(number) && std::abs(number) < 1e15)
            return static_cast<qint64>(number);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// The number a price text starts with ("12元" is 12); a text that starts with none reads as 0.
float leadingNumber(const QString& text) {
    // The sign is part of the match because parseProductLists relies on it to spot negative
    // amounts. An exponent counts too, so "1.5e2" reads as 150.
    static const QRegularExpression kNumber(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)");
    return kNumber.match(text).captured(0).trimmed().toFloat();
}

// A property list cannot hold a null: those members are left out.
QVariant withoutNulls(const QJsonValue& value) {
    if (value.isObject()) {
        QVariantMap map;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!it.value().isNull() && !it.value().isUndefined())
                map[it.key()] = withoutNulls(it.value());
        }
        return map;
    }
    if (value.isArray()) {
        QVariantList list;
        for (const QJsonValue item : value.toArray()) {
            if (!item.isNull())
                list.append(withoutNulls(item));
        }
        return list;
    }
    // JSON does not tell 30 from 30.0, so whole numbers are stored as integers: 30 is saved as an
    // integer and 19.9 stays a real.
    if (value.isDouble() && value.toDouble() == std::floor(value.toDouble()) && std::abs(value.toDouble()) < 1e15)
        return static_cast<qint64>(value.toDouble());
    return value.toVariant();
}

} // namespace

// Missing or mistyped texts become empty, while missing discount fields keep the defaults of the
// model.
PelioPayProductModel PelioPayProductModel::initWithDict(const QVariantMap& record) {
    PelioPayProductModel product;
    product.rechargeCount = textOf(record.value("rechargeCount"));
    const QVariant price = record.value("price");
    // integerOf also accepts a whole real, so the type check leaves reals to the next branch,
    // which formats them.
    if (const auto whole = integerOf(price); whole && price.typeId() != QMetaType::Double)
        product.price = QString::number(*whole);
    else if (price.typeId() == QMetaType::Double)
        // 19.9 stays 19.9, and 6.0 is written 6.
        product.price = QString::number(price.toDouble(), 'g', 15);
    else
        product.price = textOf(price);
    product.productId = textOf(record.value("productId"));
    product.rechargeDisCount = textOf(record.value("rechargeDisCount"));
    product.extraPriceMessage = textOf(record.value("extraPriceMessage"));
    // Only 0 and 1 are cast to the enum; other numbers leave the default in place.
    if (const auto type = integerOf(record.value("songType")); type && (*type == 0 || *type == 1))
        product.discountType = static_cast<PLVDiscountType>(*type);
    if (const auto number = integerOf(record.value("songNum")))
        product.discountNumber = static_cast<int>(*number);
    if (const auto percent = integerOf(record.value("songRate")))
        product.discountPercent = static_cast<int>(*percent);
    // The type is checked here instead of using textOf, which would overwrite the default unit
    // with an empty text.
    if (record.value("returnName").typeId() == QMetaType::QString)
        product.discountUnit = record.value("returnName").toString();
    return product;
}

PLVRechargeItemManager::PLVRechargeItemManager() : m_filePath(cachePath()) {}

PLVRechargeItemManager& PLVRechargeItemManager::sharedInstance() {
    // The shared instance is never destroyed, so a reply that arrives late, even during exit,
    // still finds it.
    static auto* manager = new PLVRechargeItemManager;
    return *manager;
}

QString PLVRechargeItemManager::cachePath() {
    return PLVFileManager::sharedInstance().getRechargeProductsPath();
}

// The shipped offers speak the app's language, as the server's do.
QString PLVRechargeItemManager::resourceFile() {
    return resourcePath(language() == Language::English ? "payment/newProducts-en" : "payment/newProducts");
}

// The switch has no default, which lets the compiler warn when a new kind is not handled. Monthly
// leaves it by break and gets the key at the end.
QString PLVRechargeItemManager::listKey(PLVRechargeProductType type) {
    switch (type) {
    case PLVRechargeProductType::IAP:
        return "list";
    case PLVRechargeProductType::Tolvex:
        return "vrnList";
    case PLVRechargeProductType::WechatPay:
        return "wxList";
    case PLVRechargeProductType::Monthly:
        break;
    }
    return "monthList";
}

QList<PelioPayProductModel> PLVRechargeItemManager::configProductArray(const QVariantList& records) {
    QList<PelioPayProductModel> products;
    products.reserve(records.size());
    for (const QVariant& record : records)
        products.append(PelioPayProductModel::initWithDict(record.toMap()));
    return products;
}

// Lays the usable lists over those already in lists and tells whether at least one was taken. A
// list is taken whole or not at all: one record that is no map, or one negative amount, rejects
// it, and the entry that was there before stays.
bool PLVRechargeItemManager::parseProductLists(const QVariantMap& products, ProductLists& lists) {
    bool setOne = false;
    for (auto it = products.begin(); it != products.end(); ++it) {
        if (it.value().typeId() != QMetaType::QVariantList)
            continue;
        const QVariantList records = it.value().toList();
        if (!std::all_of(records.begin(), records.end(),
                         [](const QVariant& record) { return record.typeId() == QMetaType::QVariantMap; }))
            continue;
        const QList<PelioPayProductModel> list = configProductArray(records);
        // A price or a bean count below zero comes from a broken list, which is not taken.
        const auto broken = std::find_if(list.begin(), list.end(), [](const PelioPayProductModel& product) {
            // "-6" is refused, while a text without a number reads as 0 and passes.
            return leadingNumber(product.price) < 0 || leadingNumber(product.rechargeCount) < 0;
        });
        if (broken != list.end()) {
            Log::error("Recharge", QString("A product list \"%1\" with a price of %2 for %3 beans was not taken")
                                       .arg(it.key(), broken->price, broken->rechargeCount));
            continue;
        }
        // An empty list must not wipe out the offers that an earlier source gave for this kind.
        if (list.isEmpty())
            continue;
        for (const auto type : {PLVRechargeProductType::IAP, PLVRechargeProductType::Tolvex,
                                PLVRechargeProductType::WechatPay, PLVRechargeProductType::Monthly}) {
            if (listKey(type) == it.key()) {
                lists[type] = list;
                setOne = true;
            }
        }
    }
    return setOne;
}

// The order matters: the saved reply is read second so that it wins over the shipped offers. If
// neither gives a list, m_allProducts is left as it was, and while it is unset the next lookup
// tries again.
void PLVRechargeItemManager::loadPruducts() {
    ProductLists lists;
    parseProductLists(PropertyList::read(resourceFile()).toMap(), lists);
    if (QFileInfo::exists(m_filePath))
        parseProductLists(PropertyList::read(m_filePath).toMap(), lists);
    if (!lists.isEmpty())
        m_allProducts = lists;
}

void PLVRechargeItemManager::requestProductInfos() {
    if (!PLVAppInfoManager::sharedInstance().needReleaseToUse())
        return;
    PelioPaySDK::getRechargeProductsThirdPartyExWithParams(
        purchaseSharedParams(true),
        [this](int code, const QJsonValue& data) { handleProductListReply(code, data.toObject()); });
}

// A failed, empty or unusable reply changes neither the lists in memory nor the saved file. If a
// reply brings only a usable "wxList", that kind is replaced and the others are the shipped ones.
void PLVRechargeItemManager::handleProductListReply(int code, const QJsonObject& reply) {
    if (code != PayCode::kSuccess || reply.isEmpty())
        return;
    // Kinds that the reply lacks come from the shipped file, not from an older reply.
    ProductLists lists;
    parseProductLists(PropertyList::read(resourceFile()).toMap(), lists);
    const QVariantMap cached = withoutNulls(reply).toMap();
    if (!parseProductLists(cached, lists))
        return;
    m_allProducts = lists;
    // The whole reply is saved, including lists that were refused; loadPruducts applies the same
    // checks when it reads them back.
    PropertyList::write(m_filePath, cached);
}

// The result points into m_allProducts and is valid only until the lists are replaced, so callers
// should copy what they need at once, as the two below do. When several products match, the first
// one wins.
const PelioPayProductModel* PLVRechargeItemManager::monthlyProduct(float price) {
    if (!m_allProducts)
        loadPruducts();
    if (!m_allProducts || !m_allProducts->contains(PLVRechargeProductType::Monthly))
        return nullptr;
    for (const PelioPayProductModel& product : (*m_allProducts)[PLVRechargeProductType::Monthly]) {
        // A null price would read as 0 and match a request for 0.
        if (product.price.isNull())
            continue;
        const float value = leadingNumber(product.price);
        // For 19.9 a listed 19.9 matches and 19.91 does not, as it is 0.01 away.
        if (value - price > -kPriceTolerance && value - price < kPriceTolerance)
            return &product;
    }
    return nullptr;
}

std::optional<QString> PLVRechargeItemManager::getMonthlyProductId(float price) {
    const PelioPayProductModel* product = monthlyProduct(price);
    return product ? std::optional(product->productId) : std::nullopt;
}

// Hands out the price text as it stands in the list, so "12元" comes back whole and not as 12;
// without a match there is no value.
std::optional<QString> PLVRechargeItemManager::getMonthlyThirdPartyItemId(float price) {
    const PelioPayProductModel* product = monthlyProduct(price);
    return product ? std::optional(product->price) : std::nullopt;
}

} // namespace pelio
