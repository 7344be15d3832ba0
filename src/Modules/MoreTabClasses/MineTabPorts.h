#pragma once

#include <QJsonObject>

#include <functional>

// Ports: the pages of features that the mine tab and the settings lead to but that are not part of them. While one is
// unconnected, the rows that lead there are left out.
namespace pelio {

// Paid reading: the user's records and the account settings that the payment side keeps. Its pages are pushed on the
// main navigation.
class PaidReadingPages {
public:
    static constexpr int kSuccess = 200;
    static constexpr int kIdentityRefused = 10004;
    static constexpr int kUnavailable = -1;

    virtual ~PaidReadingPages() = default;

    virtual void showBillingRecords() {}
    virtual void showBoughtBooks() {}
    virtual void showCouponInfo() {}
    virtual void showMonthlyVip() {}
    virtual void showAutoBuySettings() {}
    // Asks the server to turn the membership's renewal on or off; answers with a result code and the reply.
    virtual void setMonthlyAutoRenew(bool /*on*/, std::function<void(int code, const QJsonObject& reply)> completion) {
        completion(kUnavailable, {});
    }
};

// The comments that the user has written.
class MyCommentsPage {
public:
    virtual ~MyCommentsPage() = default;

    virtual void showMyComments() {}
};

// The genres that the reader likes, chosen again from the settings.
class PreferencePage {
public:
    virtual ~PreferencePage() = default;

    virtual void showPreferSelect() {}
};

} // namespace pelio
