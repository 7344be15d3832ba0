#pragma once

#include "Shared/Navigator.h"
#include "Shared/Ports/SignInGame.h"
#include "Shared/Ports/SignInNotices.h"

#include <QList>

#include <functional>
#include <optional>

// Ports: what the shell asks of payments, membership, coupons, the partner platform, listening and the sign-in game.
namespace pelio {

class PaymentService {
public:
    virtual ~PaymentService() = default;

    virtual void registerSDK(const QString& /*userId*/) {}
    virtual void requestProductInfos() {}
    virtual void retryFailedReceipt() {}
    // Sees every link from another program, and ignores what is not a payment's result.
    virtual void handleUrlTLVX(const QString& /*url*/) {}
};

struct RechargeMethods {
    static constexpr int kSuccess = 200;
    static constexpr int kUnknownChannel = -1;

    int status = 0;
    bool needLogin = false;
    QList<int> channels;
    // The partner platform may be paid through; WeChat Pay or Tolvex is among the channels.
    bool enableMiguPay = false;
    bool hasThirdPartyPay = false;
};

// Its pages are pushed on the main navigation.
class RechargeScreens {
public:
    virtual ~RechargeScreens() = default;

    virtual void fetchRechargeMethods(std::function<void(const RechargeMethods&)> completion) { completion({}); }
    virtual void showMethodList(const RechargeMethods& /*methods*/, bool /*offersPartner*/) {}
    virtual void showRecharge(std::optional<int> /*channel*/, bool /*offersPartner*/) {}
    virtual void showPartnerRecharge(std::function<void(bool recharged)> completion) { completion(false); }
    // The reader's balance and the way to recharge from there.
    virtual void showMyBalance() {}
};

class MonthlyScreens {
public:
    virtual ~MonthlyScreens() = default;

    virtual void showMonthlyArea() {}
    // The reader's membership, and the way to join or renew it.
    virtual void showMonthlyVip() {}
};

class CouponDelivery {
public:
    virtual ~CouponDelivery() = default;

    virtual void getBeanCouponsDeliverList() {}
    virtual void clickRootViewTab(RootTab /*tab*/) {}
    // The pop-up chain has come to the coupon notice, its last link.
    virtual void notifyCheckModelBegin(bool /*ready*/) {}
};

class PartnerReading {
public:
    virtual ~PartnerReading() = default;

    // Uploads the chapters that our server lacks, and renews the book's information when that is due.
    virtual void bookWillOpen(const BookPtr& /*book*/) {}
};

class ListeningState {
public:
    virtual ~ListeningState() = default;

    virtual bool isAudioBookMode() const { return false; }
};

} // namespace pelio
