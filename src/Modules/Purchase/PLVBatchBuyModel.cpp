/*
 * Turns a server reply into an offer and answers questions about its units and coupons. Parsing
 * has two steps: the fromJson functions read the values, then postParse numbers the parts and
 * points them back at their offer. Those back links are weak, because the offer owns its parts
 * through shared pointers and strong links would keep the whole group alive for good. Updates move
 * parts from one offer to another, and relink must follow so that a unit finds its coupon in the
 * right offer. BuyTaskResults stands apart as a small list of purchase outcomes.
 */
#include "Modules/Purchase/PLVBatchBuyModel.h"

#include "CommonLibs/Utilities/Json.h"

#include <algorithm>

namespace pelio {

namespace {

constexpr qint64 kNoDiscount = 100;

// A missing key and a value of another kind both give null, so an absent recommended or free batch
// needs no special case.
BatchItemPtr itemFrom(const QJsonValue& value) {
    return value.isObject() ? PLVBatchItemModel::fromJson(value.toObject()) : nullptr;
}

} // namespace

BeanCouponPtr PLVBeanCouponModel::fromJson(const QJsonObject& json) {
    auto coupon = std::make_shared<PLVBeanCouponModel>();
    coupon->beanId = jsonInteger(json["beanId"]);
    coupon->beanPrice = jsonFigure(json["beanPrice"]);
    coupon->beanExpiredTime = jsonInteger(json["beanExpiredTime"]);
    return coupon;
}

// Looks the coupon up at each call instead of storing it, so the answer follows the offer's
// current list after an update.
BeanCouponPtr PLVBatchItemModel::beanCoupon() const {
    const BatchBuyPtr owner = refModel.lock();
    return owner ? owner->getBeanCouponById(beanId) : nullptr;
}

// The index stays 0 and the link empty here; both are set by postParse, and lookups by index
// depend on that.
BatchItemPtr PLVBatchItemModel::fromJson(const QJsonObject& json) {
    auto item = std::make_shared<PLVBatchItemModel>();
    item->type = jsonInteger(json["type"]);
    item->beanId = jsonInteger(json["beanId"]);
    item->chapterCount = jsonInteger(json["chapterCount"]);
    item->discount = jsonInteger(json["discount"]);
    item->curPrice = jsonFigure(json["curPrice"]);
    item->orgPrice = jsonFigure(json["orgPrice"]);
    return item;
}

BatchInfoPtr PLVBatchInfoModel::fromJson(const QJsonObject& json) {
    auto info = std::make_shared<PLVBatchInfoModel>();
    info->isMonthlyDis = jsonBool(json["isMonthlyDis"]);
    info->chapterId = jsonText(json["chapterId"]);
    info->orgCidState = jsonInteger(json["orgCidState"]);
    info->chapterName = jsonText(json["chapterName"]);
    info->chapterPrice = jsonFigure(json["chapterPrice"]);
    info->matchInfo = itemFrom(json["matchInfo"]);
    info->freeInfo = itemFrom(json["freeInfo"]);
    // Entries that are not objects are dropped before numbering. From an object, a number and
    // another object, two units remain, and postParse gives them 0 and 1.
    for (const QJsonValue unit : json["info"].toArray()) {
        if (BatchItemPtr item = itemFrom(unit))
            info->info.append(item);
    }
    return info;
}

// Hands on the link that this object holds, so refModel must be set before the call.
void PLVBatchInfoModel::postParse() {
    if (matchInfo) {
        matchInfo->refModel = refModel;
        matchInfo->index = BatchIndex::kRecommended;
    }
    if (freeInfo) {
        freeInfo->refModel = refModel;
        freeInfo->index = BatchIndex::kFreeOffer;
    }
    // The chapter alone is sold as a unit too, with the same price as current and original.
    // Another call replaces this object, and pointers to the former one no longer refer to the
    // offer's unit.
    singleInfo = std::make_shared<PLVBatchItemModel>(PLVBatchItemModel{
        .type = PLVBatchItemModel::kTypeLocal,
        .beanId = CouponId::kNone,
        .chapterCount = 1,
        .discount = kNoDiscount,
        .curPrice = chapterPrice,
        .orgPrice = chapterPrice,
        .index = BatchIndex::kSingleChapter,
        .refModel = refModel,
    });
    for (qsizetype position = 0; position < info.size(); ++position) {
        info[position]->refModel = refModel;
        info[position]->index = position;
    }
}

bool PLVBatchInfoModel::hasBatchItemExceptSingle() const {
    return matchInfo || freeInfo || !info.isEmpty();
}

// The negative names are settled first. For the rest, the test for a negative index keeps -1 from
// matching a unit in the list.
BatchItemPtr PLVBatchInfoModel::getItemByIndex(qint64 index) const {
    switch (index) {
    case BatchIndex::kFreeOffer:
        return freeInfo;
    case BatchIndex::kRecommended:
        return matchInfo;
    case BatchIndex::kSingleChapter:
        return singleInfo;
    default:
        break;
    }
    // By the unit's own index, not its position: an offer made here may leave gaps.
    for (const BatchItemPtr& item : info) {
        if (index >= 0 && item->index == index)
            return item;
    }
    return nullptr;
}

// Finds the paid counterpart of the free batch. With a free batch of 10 chapters and batches of 5
// and 10, the second is returned; the recommended batch is considered only when the list has no
// match.
BatchItemPtr PLVBatchInfoModel::getItemWithChapterCountEqualToFree() const {
    if (!freeInfo)
        return nullptr;
    for (const BatchItemPtr& item : info) {
        if (item->chapterCount == freeInfo->chapterCount)
            return item;
    }
    return matchInfo && matchInfo->chapterCount == freeInfo->chapterCount ? matchInfo : nullptr;
}

BatchBuyPtr PLVBatchBuyModel::fromJson(const QJsonObject& json) {
    auto model = std::make_shared<PLVBatchBuyModel>();
    model->bookId = jsonText(json["bookId"]);
    model->bookName = jsonText(json["bookName"]);
    model->beanId = jsonText(json["beanId"]);
    if (json["batchInfo"].isObject())
        model->batchInfo = PLVBatchInfoModel::fromJson(json["batchInfo"].toObject());
    // Noted separately because toArray gives an empty array for a missing list as well, and the
    // difference would be lost.
    model->hasBeanInfoList = json["beanInfo"].isArray();
    for (const QJsonValue coupon : json["beanInfo"].toArray()) {
        if (coupon.isObject())
            model->beanInfo.append(PLVBeanCouponModel::fromJson(coupon.toObject()));
    }
    model->userInfo = json["userInfo"].toObject();
    // Comes last, when the parts are in place. The model must already belong to a shared pointer,
    // or weak_from_this would hand out empty links.
    model->postParse();
    return model;
}

void PLVBatchBuyModel::postParse() {
    if (batchInfo) {
        // Set before the nested postParse, which copies this link into each unit.
        batchInfo->refModel = weak_from_this();
        batchInfo->postParse();
    }
    for (qsizetype position = 0; position < beanInfo.size(); ++position) {
        beanInfo[position]->batchModel = weak_from_this();
        beanInfo[position]->index = position;
    }
}

// Renews the links and nothing else. Calling postParse instead would renumber the batches, closing
// any gaps in their indexes, and build a new single unit.
void PLVBatchBuyModel::relink() {
    const std::weak_ptr<PLVBatchBuyModel> self = weak_from_this();
    if (batchInfo) {
        batchInfo->refModel = self;
        for (const BatchItemPtr& item : {batchInfo->matchInfo, batchInfo->freeInfo, batchInfo->singleInfo}) {
            if (item)
                item->refModel = self;
        }
        for (const BatchItemPtr& item : batchInfo->info)
            item->refModel = self;
    }
    for (const BeanCouponPtr& coupon : beanInfo)
        coupon->batchModel = self;
}

BatchItemPtr PLVBatchBuyModel::getItemByIndex(qint64 index) const {
    return batchInfo ? batchInfo->getItemByIndex(index) : nullptr;
}

BatchItemPtr PLVBatchBuyModel::getItemWithChapterCountEqualToFree() const {
    return batchInfo ? batchInfo->getItemWithChapterCountEqualToFree() : nullptr;
}

BatchItemPtr PLVBatchBuyModel::getFreeItem() const {
    return batchInfo ? batchInfo->freeInfo : nullptr;
}

BeanCouponPtr PLVBatchBuyModel::getBeanCouponByIndex(qint64 index) const {
    return index >= 0 && index < beanInfo.size() ? beanInfo[index] : nullptr;
}

// If two coupons share an id, the first in server order wins.
BeanCouponPtr PLVBatchBuyModel::getBeanCouponById(qint64 id) const {
    for (const BeanCouponPtr& coupon : beanInfo) {
        if (coupon->beanId == id)
            return coupon;
    }
    return nullptr;
}

qint64 PLVBatchBuyModel::hasRecommondCount() const {
    return batchInfo && batchInfo->matchInfo ? batchInfo->matchInfo->chapterCount : -1;
}

qint64 PLVBatchBuyModel::currentChapterStatus() const {
    return batchInfo ? batchInfo->orgCidState : -1;
}

// Parts that are absent pass. The single unit is not checked, since its prices are copies of the
// chapter price tested here.
bool PLVBatchBuyModel::hasPossibleFigures() const {
    const auto itemIsPossible = [](const BatchItemPtr& item) {
        return !item || (isPossibleAmount(item->curPrice) && isPossibleAmount(item->orgPrice));
    };
    if (batchInfo && (!isPossibleAmount(batchInfo->chapterPrice) || !itemIsPossible(batchInfo->matchInfo) ||
                      !itemIsPossible(batchInfo->freeInfo) || !std::ranges::all_of(batchInfo->info, itemIsPossible)))
        return false;
    if (!std::ranges::all_of(beanInfo, [](const BeanCouponPtr& coupon) { return isPossibleAmount(coupon->beanPrice); }))
        return false;
    const std::optional<double> balance = replyBalance();
    return !balance || isPossibleAmount(*balance);
}

// An absent balance is told apart from a balance of zero, so a caller does not mistake silence for
// an empty account.
std::optional<double> PLVBatchBuyModel::replyBalance() const {
    if (!userInfo.contains("balance"))
        return std::nullopt;
    return jsonFigure(userInfo["balance"]);
}

// An empty book id is refused even if both are empty. The parts are shared, not copied: the other
// offer still holds them, but their links lead here afterwards. This offer's bookName and beanId
// stay as they were.
bool PLVBatchBuyModel::updateWithModel(const BatchBuyPtr& other) {
    if (!other || other->bookId.isEmpty() || other->bookId != bookId)
        return false;
    batchInfo = other->batchInfo;
    beanInfo = other->beanInfo;
    hasBeanInfoList = other->hasBeanInfoList;
    userInfo = other->userInfo;
    relink();
    return true;
}

// The batches stay, and their units search the new coupons by id; a unit whose coupon is not among
// them then has none.
bool PLVBatchBuyModel::updateBeanInfoWithModel(const BatchBuyPtr& other) {
    if (!other)
        return false;
    beanInfo = other->beanInfo;
    hasBeanInfoList = other->hasBeanInfoList;
    beanId = other->beanId;
    relink();
    return true;
}

void BuyTaskResults::record(const QString& bookId, qint64 chapterId, qint64 result) {
    // A known pair is overwritten in place, so it keeps its position and the list holds one entry
    // for each book and chapter.
    for (BuyTaskResult& known : m_results) {
        if (known.bookid == bookId && known.chapterid == chapterId) {
            known.result = result;
            return;
        }
    }
    m_results.append({.bookid = bookId, .chapterid = chapterId, .result = result});
}

// No entry gives an empty optional, which differs from a recorded result of 0.
std::optional<qint64> BuyTaskResults::resultFor(const QString& bookId, qint64 chapterId) const {
    for (const BuyTaskResult& known : m_results) {
        if (known.bookid == bookId && known.chapterid == chapterId)
            return known.result;
    }
    return std::nullopt;
}

} // namespace pelio
