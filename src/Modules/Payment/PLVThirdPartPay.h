#pragma once

#include "Platform/System/Clock.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// One bean recharge through WeChat Pay or Tolvex: the order at the payment server, the hand-off to the payment app,
// its verdict, and then a watch on the balance until the beans show. Every attempt uses a runner of its own; the
// owner ends it with stopTaskAndClear (also run on destruction). Main thread only.
//
//     m_pay = std::make_unique<PLVThirdPartPay>();
//     m_pay->rechargeUseWechatWithPrice(product.price, false, [this](ThirdPartyPayResult result, int code) { ... });
namespace pelio {

enum class ThirdPartyPayType { WechatPay = 1, Tolvex = 2 };

// Final unless said otherwise. A final result reaches the block once; nothing follows it.
enum class ThirdPartyPayResult : unsigned {
    BeansArrived = 0,
    AppPaid = 1,       // not final: the balance check has begun
    AppProcessing = 2, // not final: the balance check has begun
    BeansNotSeen = 3,  // the balance did not grow in time; the beans may still come
    BadAmount = 4,
    NoNetwork = 5,
    OrderFailed = 6, // the code is the payment module's
    BadOrder = 7,    // no usable order in the reply, or WeChat refused it
    Cancelled = 8,
    PayFailed = 9,
};

// Tolvex's verdicts, under "resultStatus".
namespace TolvexStatus {
inline constexpr int kSuccess = 9000;
inline constexpr int kProcessing = 8000;
inline constexpr int kCancelled = 6001;
inline constexpr int kNetworkError = 6002;
inline constexpr int kFailed = 4000;
} // namespace TolvexStatus

class PLVThirdPartPay : public QObject {
public:
    using ResultBlock = std::function<void(ThirdPartyPayResult result, int retCode)>;

    // How long the beans may take after the payment app's word, and the reads of the balance in that time.
    static constexpr Duration kCheckTimeout = 30s;
    static constexpr Duration kRetryInterval = 3s;
    static constexpr int kMaxReads = 3;
    // The scheme by which Tolvex comes back to this app.
    static constexpr const char* kReturnScheme = "tolvexapi";

    PLVThirdPartPay();
    ~PLVThirdPartPay() override;

    // `price` is the product's price text, which the server also takes as the item id; none sends no "itemId".
    void rechargeUseWechatWithPrice(const std::optional<QString>& price, bool forMonthly, ResultBlock block);
    void rechargeUseTolvexWithPrice(const std::optional<QString>& price, bool forMonthly, ResultBlock block);

    // Abandons the attempt: no block is called again, a late order reply is dropped, a running check stops.
    void stopTaskAndClear();

    // The payment app's verdicts; the owner may call the first when the reader says that the payment went through.
    void respopnseThirdPartyPaySuccess();
    void respopnseThirdPartyPayProcessing();
    void respopnseThirdPartyPayFail();
    void respopnseThirdPartyPayCancel();
    void respopnseThirdPartyPayBadNetwork();

    // A link from another program: Tolvex's answer when its host is "safepay", which is then posted as the matching
    // pay notification. False for every other link.
    static bool handleUrlTLVX(const QString& url);
    // The notification that a Tolvex verdict stands for.
    static void postTolvexVerdict(int resultStatus);

    ThirdPartyPayType payType() const { return m_payType; }
    bool isChecking() const { return m_timeOutLimit != 0; }
    bool isWithPaymentApp() const { return m_sdkProcessing; }

private:
    void start(ThirdPartyPayType type, const std::optional<QString>& price, bool forMonthly, ResultBlock block);
    void updateBalanceBeforeRequest();
    void orderDidComplete(int code, const QJsonValue& data);
    void autoAddNotifications();
    void removeNotifications();
    void tryToUpdateBalanceWithTimeOut(Duration timeout);
    void tryToUpdateExpectBalance(qint64 expectedHundredths, quint64 check);
    void callRetBlockWithResult(ThirdPartyPayResult result, int retCode = 0);
    void callRetBlockWithProcessing(ThirdPartyPayResult result);
    void writeStatisticWithResult(ThirdPartyPayResult result) const;
    static void writeStatistic(ThirdPartyPayType type, const std::optional<QString>& price, ThirdPartyPayResult result);

    ThirdPartyPayType m_payType = ThirdPartyPayType::WechatPay;
    bool m_hasNotifications = false;
    bool m_sdkRetSuccess = false;
    bool m_sdkProcessing = false;
    std::optional<QString> m_curPrice;
    double m_curBalance = 0;
    qint64 m_timeOutLimit = 0;
    int m_retryTimes = 0;
    ResultBlock m_resultBlock;
    // Each attempt and each balance check has a number, so that a reply meant for an earlier one is dropped.
    quint64 m_attempt = 0;
    // Attempts started; unlike m_attempt, not moved by a stop.
    quint64 m_started = 0;
    quint64 m_check = 0;
    Timer m_nextRead;
    Timer m_deadline;
};

} // namespace pelio
