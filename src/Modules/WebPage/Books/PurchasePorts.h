#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

// Ports: what the book pages ask of buying and of the membership.
namespace pelio {

class ImageView;
class ViewController;

enum class PLVBuyResult {
    Bought = 0,
    Failed = 1,
    GoToRecharge = 2,
    Closed = 3,
    PriceChanged = 5,
    IdentityFailed = 6,
    OffShelf = 7,
    // The partner platform asks for a recharge before it sells.
    PartnerMustRecharge = 8,
    FreeOrMonthly = 9,
    NotPaidBook = 10,
    BatchChooser = 11,
    CouponChooser = 12,
    RefetchBatchInfo = 13,
    RefreshBook = 14,
    ReloadChapter = 20,
};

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
