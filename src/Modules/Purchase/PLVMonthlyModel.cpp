/*
 * Builds a membership offer from JSON as a tree of shared objects and answers lookups in it.
 * Parsing fills the packages and coupons first and links them last, since the weak links need the
 * offer's own shared pointer and the positions need finished lists. After that a package finds its
 * coupon through the offer by id, not by a stored pointer, so a coupon removed from the offer is
 * no longer found.
 */
#include "Modules/Purchase/PLVMonthlyModel.h"

#include "CommonLibs/Utilities/Json.h"

#include <QJsonArray>

#include <algorithm>

namespace pelio {

BeanCouponPtr PLVMonthlyItemModel::beanCoupon() const {
    // The lock keeps the offer alive during the lookup. A strong pointer here would form a cycle
    // with the offer, and neither would ever be freed.
    const MonthlyPtr owner = refModel.lock();
    return owner ? owner->getBeanCouponById(beanId) : nullptr;
}

bool PLVMonthlyItemModel::hasGift() const {
    const bool known =
        givenType == MonthlyGift::kDays || givenType == MonthlyGift::kBeans || givenType == MonthlyGift::kCoupon;
    return known && givenAmount >= 1;
}

MonthlyItemPtr PLVMonthlyItemModel::fromJson(const QJsonObject& json) {
    auto item = std::make_shared<PLVMonthlyItemModel>();
    item->month = jsonInteger(json["month"]);
    item->money = jsonFigure(json["money"]);
    item->sdou = jsonFigure(json["sdou"]);
    item->givenType = jsonInteger(json["givenType"]);
    item->givenAmount = jsonInteger(json["givenAmount"]);
    item->probationTime = jsonInteger(json["probationTime"]);
    if (json.contains("beanId") && !jsonText(json["beanId"]).isEmpty())
        item->beanId = jsonInteger(json["beanId"], CouponId::kNone);
    item->isMonthOverLimit = jsonBool(json["isMonthOverLimit"]);
    // Each gift is parsed by this same function. Entries that are not objects are skipped, so the
    // "first" gift below is the first object in the list.
    for (const QJsonValue gift : json["givenInfo"].toArray()) {
        if (gift.isObject())
            item->givenInfo.append(fromJson(gift.toObject()));
    }
    // With "givenType" 1 and "givenAmount" 5 in the package and a first gift of type 4 and amount
    // 2, the package ends up with 4 and 2.
    if (!item->givenInfo.isEmpty()) {
        item->givenType = item->givenInfo.first()->givenType;
        item->givenAmount = item->givenInfo.first()->givenAmount;
    }
    return item;
}

MonthlyPtr PLVMonthlyModel::fromJson(const QJsonObject& json) {
    auto model = std::make_shared<PLVMonthlyModel>();
    const QJsonObject book = json["bookInfo"].toObject();
    model->bookInfo.bookId = jsonText(book["bookId"]);
    model->bookInfo.isMonthlyBook = jsonBool(book["isMonthlyBook"]);
    if (json["monthlyInfo"].isObject()) {
        PLVMonthlyInfoModel& monthlyInfo = model->monthlyInfo.emplace();
        const QJsonValue packages = json["monthlyInfo"]["info"];
        if (packages.isArray()) {
            monthlyInfo.info.emplace();
            for (const QJsonValue package : packages.toArray()) {
                if (package.isObject())
                    monthlyInfo.info->append(PLVMonthlyItemModel::fromJson(package.toObject()));
            }
        }
    }
    for (const QJsonValue coupon : json["beanInfo"].toArray()) {
        if (coupon.isObject())
            model->beanInfo.append(PLVBeanCouponModel::fromJson(coupon.toObject()));
    }
    // Linking needs the filled lists and an object already held by a shared_ptr; otherwise
    // weak_from_this() is empty and the links lead nowhere.
    model->postParse();
    return model;
}

void PLVMonthlyModel::postParse() {
    const std::weak_ptr<PLVMonthlyModel> self = weak_from_this();
    if (monthlyInfo) {
        monthlyInfo->refModel = self;
        for (qsizetype position = 0; position < monthlyInfo->count(); ++position) {
            (*monthlyInfo->info)[position]->refModel = monthlyInfo->refModel;
            (*monthlyInfo->info)[position]->index = position;
        }
    }
    for (qsizetype position = 0; position < beanInfo.size(); ++position) {
        beanInfo[position]->monthlyModel = self;
        beanInfo[position]->index = position;
    }
}

bool PLVMonthlyModel::isValid() const {
    const auto isPossible = [](const MonthlyItemPtr& item) {
        return isPossibleAmount(item->money) && isPossibleAmount(item->sdou);
    };
    // The count must be tested first: a count above zero proves that both optionals hold a value
    // before they are dereferenced.
    return packageCount() > 0 && std::ranges::all_of(*monthlyInfo->info, isPossible) &&
           std::ranges::all_of(beanInfo,
                               [](const BeanCouponPtr& coupon) { return isPossibleAmount(coupon->beanPrice); });
}

MonthlyItemPtr PLVMonthlyInfoModel::getItemByIndex(qint64 index) const {
    if (!info || index < 0 || index >= info->size())
        return nullptr;
    return info->at(index);
}

MonthlyItemPtr PLVMonthlyModel::getItemByIndex(qint64 index) const {
    return monthlyInfo ? monthlyInfo->getItemByIndex(index) : nullptr;
}

BeanCouponPtr PLVMonthlyModel::getBeanCouponByIndex(qint64 index) const {
    return index >= 0 && index < beanInfo.size() ? beanInfo.at(index) : nullptr;
}

BeanCouponPtr PLVMonthlyModel::getBeanCouponById(qint64 beanId) const {
    for (const BeanCouponPtr& coupon : beanInfo) {
        if (coupon->beanId == beanId)
            return coupon;
    }
    return nullptr;
}

void PLVMonthlyModel::removeUsedBeanCoupon(qint64 beanId) {
    // With ids 7, 8 and 9 at positions 0, 1 and 2, removing 7 puts 8 at position 0 while its index
    // still says 1.
    beanInfo.removeIf([beanId](const BeanCouponPtr& coupon) { return coupon->beanId == beanId; });
}

} // namespace pelio
