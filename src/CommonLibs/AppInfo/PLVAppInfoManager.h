#pragma once

#include "CommonLibs/AppInfo/PLVAppInfoModel.h"
#include "CommonLibs/Network/RequestTypes.h"

#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QObject;

namespace pelio {

// The switches, hosts and push settings that the server delivers at launch, kept across runs. The getters are safe on
// any thread.
class PLVAppInfoManager {
public:
    // The user default that holds "1" once the membership guide has been seen.
    static constexpr const char* kMonthlyGuideKey = "monthlyGuideKey";

    static PLVAppInfoManager& sharedInstance();

    // Fetches the information anew. The completion, which may be empty, learns whether new information is in force.
    void updateAppInfoWithCompletionBlock(const QObject* owner, std::function<void(bool)> completion);
    // Options for debugging, kept for this run only; none are on unless a developer turns them on.
    enum DebugOption : unsigned { kPreReleaseHostOption = 0x2 };
    void setDebugOptions(unsigned options) { m_debugOptions = options; }
    unsigned debugOptions() const { return m_debugOptions; }
    // Null until information has arrived, in this run or an earlier one.
    std::shared_ptr<const PLVAppInfoModel> appinfoModel() const;

    // On until the server says otherwise.
    bool isChargedAppVer() const;
    bool supportMonthly() const;
    bool needReleaseToUse() const;
    bool isSpportSignIn() const;
    bool signGuidePageSwitch() const;
    bool allowVisitor() const;

    // Off until the server says otherwise.
    bool enableForceUpdate() const;
    bool enableHotfix() const;
    bool enableMiguBook() const;
    // Partner chapters are asked of the partner itself rather than of the product's server.
    bool useMiguContentServer() const { return switchValue("miguServerLink", false); }

    bool isPurePelioFreeVer() const { return !isChargedAppVer() && !enableMiguBook(); }
    bool isUseMonthlyGuide() const;

    bool isSignInEnable() const { return m_isSignInEnable; }
    void setIsSignInEnable(bool enable) { m_isSignInEnable = enable; }

    // The hosts that the server lists for a kind of request, in the order to try them.
    QStringList getHostsByBussinessType(PLVRequestBusinessType type) const;

    // Each page's address as the server delivered it, or else as configured; empty when neither knows it.
    QString bookStoreIndexHost() const { return pageHost("bookstore", "index", "innerBSIndex"); }
    QString bookStorePageHost() const { return pageHost("bookstore", "page", "innerBSPage"); }
    QString bookStoreSearchHost() const { return pageHost("bookstore", "search", "innerBSSearch"); }
    QString commentListHost() const { return pageHost("bookstore", "commentList", "innerBSCList"); }
    QString commentDetailHost() const { return pageHost("bookstore", "commentDetail", "innerBSCDetail"); }
    QString commentOfMine() const { return pageHost("bookstore", "commentMine", "innerBSCMine"); }
    QString readerLastPageHost() const { return pageHost("bookstore", "readerlastpage", "innerBSLastPageURL"); }
    QString purchaseBookHost() const { return pageHost("bookstore", "purchasebook", "innerPurchaseBookHost"); }
    QString purchaseChapterHost() const { return pageHost("bookstore", "purchasechapter", "innerPurchaseChapterHost"); }
    QString billingRecordHost() const { return pageHost("bookstore", "billingrecord", "innerBillingRecordHost"); }
    QString couponInfoHost() const { return pageHost("bookstore", "couponinfo", "innerCouponInfoHost"); }
    QString userRegisterAgreementHost() const { return pageHost("rule", "agreement", "userRegisterAgreementHost"); }
    QString rechargeRuleHost() const { return pageHost("rule", "rechargeRule", "innerRechargeRuleHost"); }
    // The membership's pages are entries of the store's list.
    QString monthlyAreaHost() const { return pageHost("bookstore", "monthlyArea", "innerMonthlyAreaHost"); }
    QString monthlyRuleHost() const { return pageHost("bookstore", "monthlyRule", "innerMonthlyRuleHost"); }
    QString monthlyPrerogativeHost() const {
        return pageHost("bookstore", "monthlyPrerogative", "innerMonthlyPrerogativeHost");
    }
    // The page that shows a sign-in prize to friends; share links go on from it without a separator.
    QString signInRuleHost() const { return pageHost("rule", "signRule", "innerSignInRuleHost"); }
    QString signInShareHost() const { return pageHost("bookstore", "signShare", "innerSignInShareHost"); }
    // The addresses of all pages that the server has delivered.
    QStringList deliveredPageHosts() const;

private:
    PLVAppInfoManager();

    void adopt(const QJsonObject& data, const QString& source);
    bool switchValue(const char* name, bool fallback) const;
    QJsonObject serverList() const;
    QString pageHost(const char* group, const char* entry, const char* configKey) const;

    mutable std::mutex m_mutex;
    std::shared_ptr<const PLVAppInfoModel> m_model;
    // The configured server at the time the information was fetched.
    QString m_source;
    std::atomic<bool> m_isSignInEnable = true;
    std::atomic<unsigned> m_debugOptions = 0;
};

} // namespace pelio
