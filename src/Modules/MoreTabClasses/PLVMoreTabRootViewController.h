#pragma once

#include "Modules/Purchase/PurchasePanels.h"
#include "Modules/Recharge/PLVPocketView.h"
#include "Platform/Ui/TableView.h"
#include "Shared/Base/PLVUIViewController.h"

#include <QSet>

#include <optional>

namespace pelio {

struct RechargeMethods;
class ImageView;
class Label;
class PLVPopSpringButton;
class PLVStretchHeaderCover;
class Button;

// The mine tab: who is reading, and the ways to the settings, feedback and the about page. The rows of paid reading
// and of comments show only where those features are part of the app.
class PLVMoreTabRootViewController : public PLVUIViewController,
                                     private TableSource,
                                     private PLVPocketViewDelegate,
                                     private MiguRechargeDelegate {
public:
    enum class Row {
        Wallet,
        WalletValues,
        BillingRecords,
        BoughtBooks,
        MonthlyVip,
        MyComments,
        Settings,
        Rating,
        Feedback,
        About
    };
    // The wallet's values count up this long after they have changed.
    static constexpr Duration kCountUpDelay = 500ms;
    // And this long after the tab has come into view.
    static constexpr Duration kAppearCountUpDelay = 3s;

    // Which features the app information allows: 1 the own wallet and records, 2 the partner wallet, 4 membership.
    static int chargeOptions();

    PLVMoreTabRootViewController();
    ~PLVMoreTabRootViewController() override;

    // What shows now, section by section.
    QList<QList<Row>> rows() const;

    // The tab has become the current one.
    void didSelectedMoreTab() { ++m_viewAppearDisAppearTimes; }
    // After a login: the next visit counts as the first.
    void resetViewAppearDisAppearTimers() { m_viewAppearDisAppearTimes = 0; }
    // Opens the feedback page, at the user's own messages when asked.
    void gotoFeedBackViewController(bool jumpToMyFeedback);

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    int sectionCount(TableView&) override { return static_cast<int>(m_rows.size()); }
    int rowCount(TableView&, int section) override { return static_cast<int>(m_rows.value(section).size()); }
    TableViewCell* cellForRow(TableView& table, IndexPath path) override;
    std::optional<double> headerHeight(TableView& table, int section) override;
    std::optional<double> footerHeight(TableView& table, int section) override;
    std::optional<double> rowHeight(TableView& table, IndexPath path) override;

    enum class CountUp { Yes, No };
    void updatePocketView(CountUp countUp = CountUp::Yes);
    // The recharge button: the page that suits the server's methods, with a login on the way where one is needed.
    void userRechargeAction();
    void rechargeMethodsArrived(const RechargeMethods& methods);
    void showRechargeMethodsError();
    void gotoRechargeMethodPage(const RechargeMethods& methods);
    // The recharge page, at a channel or at the first one; a channel the app does not know opens nothing.
    void gotoRechargePage(bool showPartnerEntry, std::optional<int> channel = std::nullopt);
    void showPartnerRecharge();
    void miguRechargeResult(bool finished, int rechargeType) override;
    void pocketViewMiguCouponClicked() override;
    void pocketViewBeanRemainClicked() override;
    void pocketViewCouponsClicked() override;
    void pocketViewRetryClicked() override;

    void loadTopView();
    void loadMoreTableView();
    void loadTopViewData();
    void showLoggedInHeader();
    void showVisitorHeader();
    void updateUserMonthlyInfo();
    void showEffectBgView();
    void reloadTable();
    void monthlyInfoChanged();
    bool updateAppChargeOptionIsChanged();

    void didSelectRow(IndexPath path);
    void doCheckUserValidAndUpdateBalance(std::function<void()> then);
    void enterMyCommentVC();
    void openFeedback();
    void userInfoAction();
    void loginAction();
    void didEnterTabMine(int index);
    void refreshWallet();
    void refreshPartnerWallet();
    // Whether a wallet that the tab shows could not be read; the retry row follows it. Stops the row's refresh
    // animation when asked to, and always when nothing fails.
    bool autoShowPocketViewRefresh(bool stopLoading);
    void retryOwnWallet();
    void endRetry();
    // Only while the tab is in view and nothing is pushed over it.
    void pocketViewSwitchCacheValueToValueAnimation();

    TableView* m_moreTable = nullptr;
    PLVPocketView m_pocketView;
    Timer m_countUp;
    Timer m_appearCountUp;
    bool m_walletGetError = false;
    bool m_partnerWalletGetError = false;
    bool m_rechargeMethodsPending = false;
    bool m_tabBarHiddenForPartner = false;
    View* m_topView = nullptr;
    PLVStretchHeaderCover* m_cover = nullptr;
    View* m_statusBarBackdrop = nullptr; // keeps the rows from passing under the clock
    ImageView* m_headImageView = nullptr;
    ImageView* m_userVipImageView = nullptr;
    PLVPopSpringButton* m_loginButton = nullptr;
    Button* m_userInfoButton = nullptr;
    Label* m_nickLabel = nullptr;
    QImage m_effectImage;

    QList<QList<Row>> m_rows;
    int m_appChargeOpt = 0;
    // Avatars whose blurred cover has been made since the last logout.
    QSet<QString> m_headImageEffectCache;
    QString m_shownAvatar;
    // +1 on entering the tab, +2 on leaving the screen: below 2 is the first visit after start or login.
    qint64 m_viewAppearDisAppearTimes = 0;
};

// The name shown for the user: the nickname unless it is only the default one, else the masked mobile number, the
// e-mail address or the default name.
QString displayName(const QString& userId, const QString& nickName, const QString& mobile, const QString& email);

} // namespace pelio
