#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

// Ports: what the book pages ask of buying and of the membership.
namespace pelio {

class ImageView;
class ViewController;

// What a purchase panel tells the screen below it: the outcome of a purchase, or what the reader asked for.
enum class PLVBuyResult {
    NoResult = -1,
    // The chapters are the reader's, bought now or before.
    Bought = 0,
    Failed = 1,
    NeedRecharge = 2,
    PanelClosed = 3,
    PriceChanged = 5,
    // The identity was refused, or another user logged in.
    IdentityFailed = 6,
    OffShelf = 7,
    // The partner platform asks for a recharge before it sells.
    PartnerMustRecharge = 8,
    // Readable without buying: free for a while, or a monthly book for a member.
    LimitedFree = 9,
    NotCharged = 10,
    ChooseBatch = 11,
    ChooseCoupon = 12,
    RefreshBatchInfo = 13,
    RefreshBookAndBatchInfo = 14,
    ReloadChapter = 20,
    Reserved21 = 21,
};

// The result of that raw value; nothing for a value that is none of the above.
constexpr std::optional<PLVBuyResult> buyResultFromRaw(int raw) {
    switch (raw) {
    case -1:
    case 0:
    case 1:
    case 2:
    case 3:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 20:
    case 21:
        return static_cast<PLVBuyResult>(raw);
    default:
        return std::nullopt;
    }
}

enum class PLVRechargeResult { Success = 0, Failed = 1, Cancelled = 2, Back = 3, UserChanged = 4, BalanceStale = 5 };

// One screen's panels for buying a whole book.
class BookPurchasePanels : public QObject {
public:
    std::function<void(PLVBuyResult result, const QString& bookId)> buyChaptersWithResult;
    std::function<void(PLVRechargeResult result)> rechargeResult;

    // False for a moment after a flow was shown.
    virtual bool canDoAutoShow() const = 0;
    virtual void configureForBook(const QString& bookId, double price) = 0;
    virtual QString getCurrentBokId() const = 0;
    virtual bool isWholeBookPurchase() const = 0;
    virtual ImageView* getBookCoverImageView() = 0;
    // Buys what was configured without asking again.
    virtual void autoPurchase(std::function<void(PLVBuyResult)> completion) = 0;

    virtual void autoShowBatchSelectOrBuyView() = 0;
    virtual void showBuyView(bool refreshBalanceNotice) = 0;
    virtual void showRechargeView() = 0;
    virtual void showCouponSelectView() = 0;
    virtual void tryUpdateBatchInfo() = 0;
    virtual void backToUpperView() = 0;
    virtual void hideAllViews() = 0;
};

class BookPurchases {
public:
    virtual ~BookPurchases() = default;

    // The panels slide in over the screen, which owns them. Null while the port is unconnected.
    virtual BookPurchasePanels* makePanels(ViewController& /*screen*/) { return nullptr; }
};

// The book that a membership is being bought for.
struct MonthlyBook {
    QString bookId;
    QString bookName;
};

class MonthlyPurchases {
public:
    virtual ~MonthlyPurchases() = default;

    // Runs the whole purchase over the screen, for a user who has passed the login gate: the offer, the hint that the
    // book lies outside the membership, the panels and the closing notices. Answers whether a membership was bought.
    virtual void buyMonthly(ViewController& screen, const std::optional<MonthlyBook>& book,
                            std::function<void(bool bought)> completion);
};

} // namespace pelio
