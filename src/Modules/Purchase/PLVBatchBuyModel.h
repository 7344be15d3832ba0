#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// One purchase offer as the spending server makes it for a chapter: the chapter alone, its batches, the reader's
// coupons and the account figures that came along. Offers are shared between the coordinator, the panels and the
// reading page; the parts point back at their offer weakly.
namespace pelio {

class PLVBatchBuyModel;
class PLVMonthlyModel;

// The names by which panels and choosers speak of the units of an offer. 0 to n-1 are the batches in server order.
namespace BatchIndex {
inline constexpr qint64 kNoneChosen = -1;
inline constexpr qint64 kSingleChapter = -2;
inline constexpr qint64 kRecommended = -3;
inline constexpr qint64 kFreeOffer = -4;
} // namespace BatchIndex

namespace CouponId {
inline constexpr qint64 kNone = -1;
inline constexpr qint64 kDeclined = -2;
} // namespace CouponId

struct PLVBeanCouponModel {
    qint64 beanId = 0;
    double beanPrice = 0;
    qint64 beanExpiredTime = 0; // Unix seconds
    qint64 index = 0;           // position in its owner's list
    std::weak_ptr<PLVBatchBuyModel> batchModel;
    std::weak_ptr<PLVMonthlyModel> monthlyModel;

    static std::shared_ptr<PLVBeanCouponModel> fromJson(const QJsonObject& json);
};
using BeanCouponPtr = std::shared_ptr<PLVBeanCouponModel>;

// One purchasable unit: a batch of chapters, or the chapter by itself.
struct PLVBatchItemModel {
    // Of the units the server sends, 3 offers all remaining chapters. Units made here carry 2.
    static constexpr qint64 kTypeAllRemaining = 3;
    static constexpr qint64 kTypeLocal = 2;

    qint64 type = 0;
    qint64 beanId = 0; // the coupon that goes with this unit
    qint64 chapterCount = 0;
    qint64 discount = 0; // percent of the full price; 100 is none
    double curPrice = 0;
    double orgPrice = 0;
    qint64 index = 0; // see BatchIndex
    std::weak_ptr<PLVBatchBuyModel> refModel;

    // The offer's coupon that goes with this unit; null once the offer is gone or has none.
    BeanCouponPtr beanCoupon() const;

    static std::shared_ptr<PLVBatchItemModel> fromJson(const QJsonObject& json);
};
using BatchItemPtr = std::shared_ptr<PLVBatchItemModel>;

// The chapter that an offer starts from, and its batches.
struct PLVBatchInfoModel {
    bool isMonthlyDis = false;
    QString chapterId;
    // How the server sees the chapter that was asked for, when the offer names another.
    qint64 orgCidState = 0;
    QString chapterName;
    double chapterPrice = 0;
    BatchItemPtr matchInfo; // the recommended batch
    BatchItemPtr freeInfo;  // the free-offer batch
    QList<BatchItemPtr> info;
    BatchItemPtr singleInfo; // made by postParse
    std::weak_ptr<PLVBatchBuyModel> refModel;

    void postParse();
    bool hasBatchItemExceptSingle() const;
    // Finds the unit whose index is `index`; -1 and unknown indexes give null.
    BatchItemPtr getItemByIndex(qint64 index) const;
    BatchItemPtr getItemWithChapterCountEqualToFree() const;

    static std::shared_ptr<PLVBatchInfoModel> fromJson(const QJsonObject& json);
};
using BatchInfoPtr = std::shared_ptr<PLVBatchInfoModel>;

class PLVBatchBuyModel : public std::enable_shared_from_this<PLVBatchBuyModel> {
public:
    QString bookId;
    QString bookName;
    QString beanId; // the coupon that the server proposes, as decimal text
    BatchInfoPtr batchInfo;
    QList<BeanCouponPtr> beanInfo;
    // Null when the reply brought no coupon list at all, which differs from an empty one.
    bool hasBeanInfoList = false;
    QJsonObject userInfo;

    // Parses a reply's "data" and links the parts. Numbers may come as text and texts as numbers.
    static std::shared_ptr<PLVBatchBuyModel> fromJson(const QJsonObject& json);

    // Links the chapter information and the coupons to this offer and numbers them.
    void postParse();

    BatchItemPtr getItemByIndex(qint64 index) const;
    BatchItemPtr getItemWithChapterCountEqualToFree() const;
    BatchItemPtr getFreeItem() const;
    BeanCouponPtr getBeanCouponByIndex(qint64 index) const;
    BeanCouponPtr getBeanCouponById(qint64 beanId) const;
    bool hasBeanCoupon() const { return !beanInfo.isEmpty(); }
    bool hasMonthlyDis() const { return batchInfo && batchInfo->isMonthlyDis; }
    bool hasBatchItemExceptSingle() const { return batchInfo && batchInfo->hasBatchItemExceptSingle(); }
    // The chapter count of the recommended batch; -1 without one.
    qint64 hasRecommondCount() const;
    // orgCidState of the chapter information; -1 without it.
    qint64 currentChapterStatus() const;
    // The balance that came with the reply, when it did.
    std::optional<double> replyBalance() const;
    // No price, coupon value or balance in it is below zero or no number: one that is came from a broken reply.
    bool hasPossibleFigures() const;

    // Takes over the chapter information, coupons and account figures of a newer offer for the same book. The parts
    // taken over point at this offer from then on.
    bool updateWithModel(const std::shared_ptr<PLVBatchBuyModel>& other);
    // Takes over the coupons and the proposed coupon of another offer, of any book.
    bool updateBeanInfoWithModel(const std::shared_ptr<PLVBatchBuyModel>& other);

private:
    void relink();
};
using BatchBuyPtr = std::shared_ptr<PLVBatchBuyModel>;

// The outcome of one automatic purchase, as the reader keeps it while it reads aloud. Nothing sets the page index.
struct BuyTaskResult {
    QString bookid;
    qint64 chapterid = 0;
    qint64 pageindex = 0;
    qint64 result = 0;
};

// A list of outcomes where a new one for the same book and chapter replaces the old.
class BuyTaskResults {
public:
    void record(const QString& bookId, qint64 chapterId, qint64 result);
    std::optional<qint64> resultFor(const QString& bookId, qint64 chapterId) const;
    const QList<BuyTaskResult>& all() const { return m_results; }
    void clear() { m_results.clear(); }

private:
    QList<BuyTaskResult> m_results;
};

} // namespace pelio
