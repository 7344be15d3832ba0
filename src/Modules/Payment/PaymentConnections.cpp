/*
 * Plugs the payment code into the app through adapters that forward port calls to the payment SDK,
 * the recharge managers and the store. connectPayment() only installs the adapters and the link
 * takers. The store, its sheet and the SDK are set up later, by the first registerSDK() call, and
 * from then on user changes flow into the SDK through an observer.
 */
#include "Modules/Payment/PaymentConnections.h"

#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/User/UserNotifications.h"
#include "CommonLibs/User/UserPorts.h"
#include "Handlers/Social/Social.h"
#include "Modules/Payment/PLVRechargeItemManager.h"
#include "Modules/Payment/PLVThirdPartPay.h"
#include "Modules/Payment/PaymentParams.h"
#include "Modules/Payment/PelioPaySDK.h"
#include "Modules/Payment/TolvexKit.h"
#include "Platform/Services/PlatformStore.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/Port.h"
#include "Platform/System/Queues.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/AlertView.h"
#include "Shared/Ports/LaterFeatures.h"

namespace pelio {

namespace {

// The app's own scrambling, the same the request layer uses.
class AppScrambling : public PelioPayEnDecryptDelegate {
    std::optional<QByteArray> sdkM9EncodeDataWithOrg(const QByteArray& data) override {
        return Social::sdkM9EncodeDataWithOrg(data);
    }
    std::optional<QByteArray> sdkM9DecodeDataWithOrg(const QByteArray& data) override {
        return Social::sdkM9DecodeDataWithOrg(data);
    }
};

// The store's sheet: the product and its price, to pay or to cancel.
void showConfirmationSheet(const PlatformStore::Product& product, std::function<void(bool)> decide) {
    auto* sheet = new AlertView(localized("StringStoreSheetTitle"),
                                localized("StringStoreSheetMessage").arg(product.title, product.price),
                                localized("StringCommonCancel"), {localized("StringStoreSheetBuy")});
    sheet->setName("store.sheet");
    // Index 1 is the buy button, the one entry after cancel; a click with another index decides
    // against paying.
    sheet->onClicked(processOwner(), [decide](int index) { decide(index == 1); });
    // Closed any other way, it cancels; the store takes only the first answer.
    QObject::connect(sheet, &Dialog::didDismiss, processOwner(), [decide] { decide(false); });
    // Covers a sheet that is deleted without being dismissed, so that the store is not left
    // waiting for an answer.
    QObject::connect(sheet, &QObject::destroyed, processOwner(), [decide] { decide(false); });
    sheet->show();
}

class PaymentModule : public PaymentService {
    void registerSDK(const QString& userId) override {
        // Only the first call does anything. A later call is ignored together with its user id; a
        // changed user reaches the SDK through the observer set up below.
        if (std::exchange(m_registered, true))
            return;
        PlatformStore::configure(appConfig("storeApiHost"));
        PlatformStore::setConfirmationSheet(showConfirmationSheet);
        PelioPaySDK::registerSDK();
        PelioPaySDK::setEnDecryptDelegate(&m_scrambling);
        if (!userId.isEmpty())
            PelioPaySDK::setUserId(userId);
        PelioPaySDK::setLogEnabled(false);
        // Passes on each new id as it comes, an empty one included, unlike the check above, which
        // skips an empty id at registration.
        kUserDidChanged.observe(processOwner(), [](const QString& newUserId) { PelioPaySDK::setUserId(newUserId); });
    }

    void requestProductInfos() override { PLVRechargeItemManager::sharedInstance().requestProductInfos(); }

    void retryFailedReceipt() override { PLVRechargeManager::retryFailedReceipt(); }

    void handleUrlTLVX(const QString& url) override { PLVThirdPartPay::handleUrlTLVX(url); }

    // registerSDK() hands the address of this member to the SDK, so the module object has to live
    // for as long as the SDK may scramble data.
    AppScrambling m_scrambling;
    bool m_registered = false;
};

class PayServerAccount : public AccountInfoProvider {
    void getUserAccountInfo(std::function<void(int code, const QJsonObject& data)> completion) override {
        // Asks with the recharge-side parameters, so the request carries the pay host. An answer
        // whose data is not a JSON object reaches the completion as an empty object with its code
        // unchanged, so callers must look at the code first.
        PelioPaySDK::getUserAccountInfoWithParams(
            purchaseSharedParams(true),
            [completion](int code, const QJsonValue& data) { completion(code, data.toObject()); });
    }
};

} // namespace

void connectPayment() {
    // The pay pages of the partner platform hand their payments to these programs.
    LifeCycle::setLinkTaker("tolvex", TolvexKit::takeWebPayment);
    LifeCycle::setLinkTaker("weixin", Social::payWebPageWithWechat);
    connectPort<PaymentService>(new PaymentModule);
    connectPort<AccountInfoProvider>(new PayServerAccount);
}

} // namespace pelio
