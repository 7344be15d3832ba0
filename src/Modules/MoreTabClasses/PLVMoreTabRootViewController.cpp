/*
 * Runs the tab with the reader's avatar, wallet and list of entries. A set of bits from
 * chargeOptions() says which wallets exist, and rows() turns it, the connected ports and the app's
 * configuration into table sections. The constructor subscribes to user, wallet and tab notices,
 * whose handlers repaint the header, the table or the pocket view. Balance reads set or clear two
 * error flags, and these give the wallet row its retry button. Entries that need an account pass a
 * login check and then a balance read before their page opens.
 */
#include "Modules/MoreTabClasses/PLVMoreTabRootViewController.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Statistics/PLVKQUserStatDefines.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/User/UserPorts.h"
#include "CommonLibs/Utilities/PLVCommonUtility.h"
#include "Modules/Account/AccountNotifications.h"
#include "Modules/Account/PLVUserInformationViewController.h"
#include "Modules/MoreTabClasses/MineTabPorts.h"
#include "Modules/MoreTabClasses/PLVAboutViewController.h"
#include "Modules/MoreTabClasses/PLVSettingViewController.h"
#include "Modules/MoreTabClasses/PLVStretchHeaderCover.h"
#include "Modules/Purchase/PurchasePanels.h"
#include "Modules/WebPage/PLVPublicWebViewController.h"
#include "Platform/System/Queues.h"
#include "Platform/System/Resources.h"
#include "Platform/System/UserDefaults.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/Pictures.h"
#include "Shared/AppLinks.h"
#include "Shared/Cells/PLVSettingsTableViewCommonCell.h"
#include "Shared/Navigator.h"
#include "Shared/Pop/PLVPopSpringButton.h"
#include "Shared/Ports/LaterFeatures.h"
#include "Shared/Progress/UIImageEffects.h"
#include "Shared/Theme/PLVAppThemeManager.h"
#include "Shared/Theme/PLVGlobalParameterDefine.h"
#include "Shared/Toast/PLVToastManager.h"

#include <QPainter>

#include <algorithm>

namespace pelio {
namespace {

using Row = PLVMoreTabRootViewController::Row;
using SettingsCell = PLVSettingsTableViewCommonCell;

// Bits of m_appChargeOpt, joined with | and tested with &. Zero means that the tab shows no wallet
// and no records.
constexpr int kOwnWallet = 1;
constexpr int kPartnerWallet = 2;
constexpr int kMonthly = 4;
constexpr Duration kLoginToastDelay = 600ms;
// The content offset is negative while the table is pulled down beyond its top, so this stands for
// a pull of at least 19 points.
constexpr double kReopaqueDragOffset = -19;
constexpr int kMaskedFrom = 3;
constexpr int kMaskedLength = 4;
constexpr double kWalletRowHeight = 64;
constexpr double kWalletRowHeightWithRetry = 84;
const QColor kScreenBackground(0xf9, 0xf9, 0xfb);

// Wider screens get the header half as large again.
double scaled(double measure) {
    // The comparison is strict: at a width of 375 a measure of 50 stays 50, at 414 it becomes 75.
    return screenWidth() > 375 ? measure * 1.5 : measure;
}

// Both pointers refer to string literals, so a look can be copied freely. The title is a key that
// is put through localized() when a cell is filled.
struct RowLook {
    const char* titleKey;
    const char* icon;
};

// There is no default label, so a compiler that checks switches over enums can point out a row
// that was added without a look.
RowLook lookOf(Row row) {
    switch (row) {
    case Row::Wallet:
        return {"StringMoreTabPocket", "more_cell_icon_pocket"};
    case Row::WalletValues:
        // This row carries the pocket view, so cellForRow() uses neither a title nor an icon for
        // it.
        return {"", ""};
    case Row::BillingRecords:
        return {"StringMoreTabRecord", "more_cell_icon_record"};
    case Row::BoughtBooks:
        return {"StringMoreTabPurchase", "more_cell_icon_purchase"};
    case Row::MonthlyVip:
        return {"StringMoreTabVip", "more_cell_icon_crown"};
    case Row::MyComments:
        return {"StringMoreTabComment", "more_cell_icon_comment"};
    case Row::Settings:
        return {"StringMoreTabSetting", "more_cell_icon_setting"};
    case Row::Rating:
        return {"StringMoreTabRating", "more_cell_icon_rating"};
    case Row::Feedback:
        return {"StringMoreTabFeedback", "more_cell_icon_feed"};
    case Row::About:
        return {"StringMoreTabAbout", "more_cell_icon_about"};
    }
    // Reached by a value that matches no case; the empty strings keep the pointers usable.
    return {"", ""};
}

QString rowName(Row row) {
    switch (row) {
    case Row::Wallet:
        return "mine.wallet";
    case Row::WalletValues:
        return "mine.wallet.values";
    case Row::BillingRecords:
        return "mine.records";
    case Row::BoughtBooks:
        return "mine.bought";
    case Row::MonthlyVip:
        return "mine.vip";
    case Row::MyComments:
        return "mine.comments";
    case Row::Settings:
        return "mine.settings";
    case Row::Rating:
        return "mine.rating";
    case Row::Feedback:
        return "mine.feedback";
    case Row::About:
        return "mine.about";
    }
    return {};
}

// The pointer is dereferenced without a test, so the navigator must already have its main
// navigation controller when this is called.
NavigationController& mainNavigation() {
    return *port<Navigator>().mainNavViewController();
}

} // namespace

// Picks the first that exists of a chosen nickname, the masked mobile number, the mail address and
// the default name. For id 42, a nickname of "书友42" or plain "42" does not count as chosen, so a
// reader with that name and a mobile number is shown by the number.
QString displayName(const QString& userId, const QString& nickName, const QString& mobile, const QString& email) {
    // The account server names a reader who has chosen no name "书友" and the id, in Chinese whatever the language;
    // that name, like our own in the reader's language, is no real choice.
    const QString serverDefault = QStringLiteral("书友") + userId;
    const QString defaultName = localized("StringMoreTabDefaultNickName").arg(userId);
    if (!nickName.isEmpty() && nickName != serverDefault && nickName != defaultName && nickName != userId)
        return nickName;
    if (!mobile.isEmpty()) {
        // Too short a number has nothing to hide.
        if (mobile.size() < kMaskedFrom + kMaskedLength)
            return mobile;
        // replace() changes its string in place, hence the copy. Four characters from index 3 are
        // covered: 12345678901 becomes 123****8901, and a number of exactly seven characters keeps
        // its first three.
        return QString(mobile).replace(kMaskedFrom, kMaskedLength, QStringLiteral("****"));
    }
    return !email.isEmpty() ? email : defaultName;
}

int PLVMoreTabRootViewController::chargeOptions() {
    // Paid reading is not part of the app until its pages are.
    if (!isPortConnected<PaidReadingPages>())
        return 0;
    const PLVAppInfoManager& info = PLVAppInfoManager::sharedInstance();
    // The membership row waits for the membership's pages.
    const bool monthly = info.supportMonthly() && isPortConnected<MonthlyScreens>();
    // The membership bit is set only together with the own wallet's. A charged version with
    // membership gives 1 | 4 = 5, and the partner makes it 7; an uncharged version gives 2 with
    // the partner and 0 without.
    const int own = info.isChargedAppVer() ? (monthly ? kOwnWallet | kMonthly : kOwnWallet) : 0;
    // The partner's balance waits for the partner's pages.
    const bool partner = info.enableMiguBook() && isPortConnected<PartnerRechargePages>();
    return (partner ? kPartnerWallet : 0) | own;
}

PLVMoreTabRootViewController::PLVMoreTabRootViewController() {
    // Notices can arrive before loadView() has made the header, so nothing is done until the view
    // exists. The lambda is copied into its observers, because a reference to this local would
    // dangle once the constructor returns.
    const auto rebuildHeader = [this] {
        if (isViewLoaded())
            loadTopViewData();
    };
    kUpdateUserinfo.observe(this, [this, rebuildHeader] {
        after(kLoginToastDelay, this, [this, rebuildHeader] {
            PLVToastManager::showNoticeToastWithName("StringMoreLoginSuccess", PLVToastMark::Success, view());
            rebuildHeader();
        });
    });
    kUserDidLogin.observe(this, [this] {
        resetViewAppearDisAppearTimers();
        // A login made from this tab comes back to it without entering it again: the account's wallet shows at once.
        if (static_cast<int>(port<Navigator>().currentTabType()) == viewIndex())
            refreshWallet();
    });
    // So does a new account, which is logged in at once.
    kUserDidRegister.observe(this, [this] {
        if (static_cast<int>(port<Navigator>().currentTabType()) == viewIndex())
            refreshWallet();
    });
    kUserDidLogout.observe(this, rebuildHeader);
    // Nothing of the last user stays on the tab, not even for the moment of a count: their figures go at once, and
    // the new user's come from the new user's own read.
    kUserDidChanged.observe(this, [this] {
        if (!isViewLoaded())
            return;
        updatePocketView(CountUp::No);
        monthlyInfoChanged();
        // The default user is not read here; didEnterTabMine() activates that user when the tab is
        // entered.
        if (!PLVUserManager::sharedInstance().isDefaultUser())
            refreshWallet();
    });
    kModifyNickNameSuccess.observe(this, rebuildHeader);
    kRootTabBarDidChanged.observe(this, [this](RootTab tab) { didEnterTabMine(static_cast<int>(tab)); });
    kUserUpdateMonthlyInfoSuccess.observe(this, [this] {
        // Views are touched on the main queue. The test for a loaded view runs there too, so it
        // sees the state at the time of the repaint and not at the time of the notice.
        onMain(this, [this] {
            if (isViewLoaded())
                monthlyInfoChanged();
        });
    });
    m_pocketView.setDelegate(this, this);
    kUserUpdateBalanceSuccess.observe(this, [this] {
        onMain(this, [this] {
            if (!(m_appChargeOpt & kOwnWallet))
                return;
            // Reads and clears the flag in one step: the first success after a failure reloads the
            // table and brings the retry button up to date, while later successes just update the
            // figures.
            if (std::exchange(m_walletGetError, false))
                autoShowPocketViewRefresh(true);
            updatePocketView();
        });
    });
    kUserUpdateMiguBalanceSuccess.observe(this, [this] {
        onMain(this, [this] {
            if (!(m_appChargeOpt & kPartnerWallet))
                return;
            if (std::exchange(m_partnerWalletGetError, false))
                autoShowPocketViewRefresh(true);
            updatePocketView();
        });
    });
    kRechargeAction.observe(this, [this] { userRechargeAction(); });
    kCustomServiceResponseChange.observe(this, [this] {
        onMain(this, [this] {
            // The reload asks again for the mark on the feedback row. The tab bar's own mark is
            // refreshed even if this view has not been loaded.
            if (isViewLoaded())
                reloadTable();
            port<Navigator>().updateTabBarFloatNew();
        });
    });
}

PLVMoreTabRootViewController::~PLVMoreTabRootViewController() {
    // The table calls back into this object, and the base class is destroyed after this body has
    // run, so the link is cut first. The test covers a controller whose view was never loaded.
    if (m_moreTable)
        m_moreTable->setSource(nullptr);
}

// Works the sections out afresh and stores nothing. With option 5, the comments page, a store page
// and a feedback host, the result is wallet and values; records, bought books and membership;
// comments; settings, rating and feedback; about.
QList<QList<Row>> PLVMoreTabRootViewController::rows() const {
    QList<QList<Row>> sections;
    if (m_appChargeOpt != 0)
        sections << QList<Row>{Row::Wallet, Row::WalletValues};
    // The records stay with any wallet: a partner-only wallet still has its bills and bought books.
    if (m_appChargeOpt != 0) {
        QList<Row> records{Row::BillingRecords, Row::BoughtBooks};
        if (m_appChargeOpt & kMonthly)
            records << Row::MonthlyVip;
        sections << records;
    }
    if (isPortConnected<MyCommentsPage>())
        sections << QList<Row>{Row::MyComments};

    // Settings and About have no condition, so the table has at least two sections even without a
    // wallet.
    QList<Row> app{Row::Settings};
    if (!PLVCommonUtility::isOldVadavIzudidUser() && !appConfig("storePageURL").isEmpty())
        app << Row::Rating;
    if (!appConfig("feedbackHost").isEmpty())
        app << Row::Feedback;
    sections << app << QList<Row>{Row::About};
    return sections;
}

bool PLVMoreTabRootViewController::updateAppChargeOptionIsChanged() {
    return std::exchange(m_appChargeOpt, chargeOptions()) != m_appChargeOpt;
}

// --- Building ---

void PLVMoreTabRootViewController::loadView() {
    PLVUIViewController::loadView();
    view()->setBackgroundColor(kScreenBackground);
    // The options come first because loadMoreTableView() calls rows(), which reads them. The
    // header must exist before the table, whose cover and backdrop are built from it, and the
    // header's data comes last because it also sets the cover.
    updateAppChargeOptionIsChanged();
    loadTopView();
    loadMoreTableView();
    loadTopViewData();
}

void PLVMoreTabRootViewController::loadTopView() {
    const double width = screenWidth();
    // Made without a parent; loadMoreTableView() hands it to the table as its header view, so it
    // scrolls with the rows.
    m_topView = new View(QRectF(0, 0, width, scaled(135)));
    m_topView->setName("mine.header");
    m_effectImage = picture("more_headimage_bg");

    const double side = scaled(50);
    m_headImageView = m_topView->add<ImageView>(QRectF((width - side) / 2, scaled(30), side, side));
    m_headImageView->setName("mine.avatar");
    m_headImageView->setContentMode(ContentMode::AspectFill);
    m_headImageView->setCornerRadius(side / 2);
    m_headImageView->setClipsToBounds(true);

    const double markSide = scaled(20);
    // The mark overhangs the avatar's lower right corner by 4 points across and 2 down. At a width
    // of 375 the avatar spans 162.5 to 212.5 and ends at 80, which puts the mark at 196.5, 62.
    m_userVipImageView = m_topView->add<ImageView>(
        QRectF(m_headImageView->right() + 4 - markSide, m_headImageView->bottom() + 2 - markSide, markSide, markSide));
    m_userVipImageView->setName("mine.vip.mark");

    // A clear touch area over the avatar and name, placed beneath the membership mark. It has no
    // frame yet: the logged-in and the visitor header each give it a different one.
    m_userInfoButton = new Button;
    m_userInfoButton->setName("mine.userinfo");
    m_userInfoButton->setBackgroundColor(Qt::transparent);
    m_userInfoButton->onClick([this] { userInfoAction(); });
    m_topView->insertSubviewBelow(m_userInfoButton, m_userVipImageView);

    m_nickLabel = new Label(QRectF(0, m_headImageView->bottom() + scaled(15), width, 16), {}, appFont(14),
                            themeColor("CommonTitleTextColor1"), Qt::AlignHCenter);
    m_nickLabel->setName("mine.nickname");
    m_nickLabel->setParent(m_topView);

    // Takes the same place under the avatar as the nickname. Both get the header as parent here,
    // and loadTopViewData() then removes whichever does not suit the login state.
    m_loginButton = new PLVPopSpringButton(
        QRectF((width - scaled(80)) / 2, m_headImageView->bottom() + scaled(15), scaled(80), scaled(16)));
    m_loginButton->setName("mine.login");
    m_loginButton->setTitle(localized("StringMoreTabLogin"));
    m_loginButton->setTitleColor(themeColor("AppCommonThemeColor", 1));
    m_loginButton->setFont(appFont(14));
    m_loginButton->setBackgroundColor(Qt::transparent);
    m_loginButton->setTouchMargins({10, 10, 10, 10});
    m_loginButton->onClick([this] { loginAction(); });
    m_loginButton->setParent(m_topView);
}

void PLVMoreTabRootViewController::loadMoreTableView() {
    m_moreTable = new TableView(QRectF(0, 0, screenWidth(), screenHeight() - kTabBarHeight), TableStyle::Grouped);
    m_moreTable->setName("mine.table");
    // Clear, so that the cover behind it shows through the header; the screen gives the grey of the sections.
    m_moreTable->setBackgroundColor(Qt::transparent);
    m_moreTable->setSeparatorColor(QColor(0xe2, 0xe2, 0xe2));
    m_moreTable->setSeparatorInset({52, 0, 0, 0});
    m_moreTable->setRowHeight(SettingsCell::kRowHeight);
    m_moreTable->setScrollsToTop(true);

    // The order of adding is the order of layers: cover, grey backdrop, clear table, then the
    // status bar strip. Adding the table earlier would put the backdrop over its rows.
    m_cover = view()->add<PLVStretchHeaderCover>(*m_moreTable, *m_topView);
    m_cover->setName("mine.cover");
    m_cover->setCover(m_effectImage, true);
    // The table is clear for the cover; below the header it stands on the grey of the sections, which moves with it.
    auto* tableBackdrop = view()->add<View>(QRectF(0, m_topView->height(), screenWidth(), m_moreTable->height()));
    tableBackdrop->setName("mine.tableBackdrop");
    tableBackdrop->setBackgroundColor(themeColor("CommonViewBgColor"));
    tableBackdrop->setUserInteractionEnabled(false);
    connect(m_moreTable, &TableView::scrolled, tableBackdrop, [this, tableBackdrop] {
        // With a header 135 high, an offset of 100 puts the backdrop at 35 and one of 200 leaves
        // it at 0. A pull of 30 gives an offset of -30 and moves it down to 165, clear of the
        // stretched cover.
        tableBackdrop->setY(std::max(0.0, m_topView->height() - m_moreTable->contentOffset().y()));
    });
    view()->addSubview(m_moreTable);
    m_moreTable->setTableHeaderView(m_topView);

    // Once the header has gone up, rows scrolled past the top pass under a strip of their own white, not the clock.
    m_statusBarBackdrop = view()->add<View>(QRectF(0, 0, screenWidth(), kStatusBarHeight));
    m_statusBarBackdrop->setName("mine.statusBarBackdrop");
    m_statusBarBackdrop->setBackgroundColor(Qt::white);
    m_statusBarBackdrop->setUserInteractionEnabled(false);
    const auto coverClock = [this] {
        // The strip fades in over one status bar height, starting when two such heights of the
        // header remain. For a header of 135 and a bar of 20, offset 95 gives alpha 0, 105 gives
        // 0.5 and 115 gives 1.
        const double past = m_moreTable->contentOffset().y() - (m_topView->height() - 2 * kStatusBarHeight);
        m_statusBarBackdrop->setAlpha(std::clamp(past / kStatusBarHeight, 0.0, 1.0));
    };
    connect(m_moreTable, &TableView::scrolled, this, coverClock);
    // Sets the starting alpha, since no scroll has happened yet to do it.
    coverClock();

    // Must be filled before the source is set, because the table's callbacks look their rows up in
    // m_rows.
    m_rows = rows();
    m_moreTable->setSource(this);
    connect(m_moreTable, &TableView::didSelect, this, [this](IndexPath path) {
        m_moreTable->deselect(path);
        didSelectRow(path);
    });
    connect(m_moreTable, &TableView::didEndDragging, this, [this](bool) {
        if (m_moreTable->contentOffset().y() <= kReopaqueDragOffset)
            m_topView->setAlpha(1);
    });
}

void PLVMoreTabRootViewController::reloadTable() {
    // m_rows is replaced only together with a reload. If it changed alone, a path from the table
    // could point to another row than the one on the screen.
    m_rows = rows();
    m_moreTable->reloadData();
}

// The wallet refresh brings the membership along every time the tab is shown. A full reload would drop a finger that
// is resting on a row, so while the rows stay the same only the membership row is asked for again.
void PLVMoreTabRootViewController::monthlyInfoChanged() {
    updateUserMonthlyInfo();
    // Other rows mean that the table's counts no longer hold, so reloading single cells would not
    // do.
    if (rows() != m_rows)
        return reloadTable();
    // indexOf() gives -1 for a section without the membership row. With option 5 the result is the
    // one path {1, 2}; without membership the list stays empty.
    QList<IndexPath> paths;
    for (int section = 0; section < m_rows.size(); ++section) {
        if (const int row = static_cast<int>(m_rows[section].indexOf(Row::MonthlyVip)); row >= 0)
            paths << IndexPath{section, row};
    }
    m_moreTable->reloadCells(paths);
}

// --- Header ---

void PLVMoreTabRootViewController::loadTopViewData() {
    // Can be called again at any time after loading, as both branches test the superview before
    // adding a label or button. The membership mark is brought up to date after either branch,
    // since it depends on the charge options as well as the user.
    if (PLVUserManager::sharedInstance().isLogin())
        showLoggedInHeader();
    else
        showVisitorHeader();
    updateUserMonthlyInfo();
}

void PLVMoreTabRootViewController::showLoggedInHeader() {
    m_loginButton->removeFromSuperview();
    if (m_nickLabel->superview() != m_topView)
        m_topView->addSubview(m_nickLabel);

    const PLVUserModel& user = PLVUserManager::sharedInstance().user();
    const QImage placeholder = picture("more_headimage_default");
    // Set before the picture is asked for, because the completion leads to showEffectBgView(),
    // which reads it.
    m_shownAvatar = user.figureURL;
    if (!user.figureURL.isEmpty())
        m_headImageView->setImageUrl(user.figureURL, placeholder, [this](const QImage&) { showEffectBgView(); });
    else
        m_headImageView->setImage(placeholder);

    m_nickLabel->setText(displayName(user.userId, user.nickName, user.mobile, user.email));
    // The touch area reaches 20 points past the avatar on both sides and down to the foot of the
    // name. For an avatar of 50 at y 30, it is 90 wide and 81 high.
    m_userInfoButton->setFrame(m_headImageView->x() - 20, m_headImageView->y(), m_headImageView->width() + 40,
                               m_nickLabel->bottom() - m_headImageView->y());
}

void PLVMoreTabRootViewController::showVisitorHeader() {
    m_nickLabel->removeFromSuperview();
    m_headImageView->setImage(picture("more_headimage_default"));
    m_cover->setCover(m_effectImage, true);
    // The next login makes the blurred cover again.
    m_headImageEffectCache.remove(m_shownAvatar);
    // Cleared after the removal above, which still needs the address. The empty value also makes a
    // blur that is still running drop its result.
    m_shownAvatar.clear();
    // Covers the avatar alone, so that it does not reach over the login button below.
    m_userInfoButton->setFrame(m_headImageView->frame());
    if (m_loginButton->superview() != m_topView)
        m_topView->addSubview(m_loginButton);
}

void PLVMoreTabRootViewController::updateUserMonthlyInfo() {
    // The mark is hidden when the app offers no membership. Where it does, readers who are not
    // members see it too, in its disabled picture.
    if (!(m_appChargeOpt & kMonthly))
        return m_userVipImageView->setHidden(true);
    m_userVipImageView->setHidden(false);
    const bool isMember = PLVUserManager::sharedInstance().user().grade() == 1;
    m_userVipImageView->setImage(picture(isMember ? "more_user_vip_active_iocn" : "more_user_vip_disable_iocn"));
}

// The avatar, blurred and washed out, becomes the cover: once per avatar.
void PLVMoreTabRootViewController::showEffectBgView() {
    const QString url = m_shownAvatar;
    // The set holds addresses and not pictures: an entry means that this avatar's cover has
    // already been made and set.
    if (url.isEmpty() || m_headImageEffectCache.contains(url))
        return;
    // Both pictures are fetched before the work leaves this thread, so the background part handles
    // images alone and touches no view.
    const QImage avatar = m_headImageView->image();
    const QImage wash = picture("more_headimage_transparent_bg");
    Queue::background().run(
        [avatar, wash] {
            QImage cover = UIImageEffects::imageByApplyingHeadEffectToImage(avatar);
            if (!cover.isNull()) {
                QPainter painter(&cover);
                drawPicture(painter, QRectF(QPointF(), pointSize(cover)), wash);
            }
            return cover;
        },
        this,
        [this, url](const QImage& cover) {
            // The reader may have logged out or changed the avatar while the blur ran, so a late
            // cover is dropped. The address is noted only after success, which lets a failed blur
            // be tried again.
            if (cover.isNull() || url != m_shownAvatar)
                return;
            m_headImageEffectCache.insert(url);
            m_cover->setCover(cover, false);
        });
}

// --- Rows ---

TableViewCell* PLVMoreTabRootViewController::cellForRow(TableView& table, IndexPath path) {
    // value() returns a default instead of failing when a section or row is out of range.
    const Row row = m_rows.value(path.section).value(path.row);
    const RowLook look = lookOf(row);
    if (row == Row::Wallet || row == Row::WalletValues) {
        const auto type = row == Row::Wallet ? SettingsCellType::WalletTitleToo : SettingsCellType::Title;
        // The identifier comes from the cell type, so rows of one type share cells. Whatever an
        // earlier row may have set, such as the name, guide mark and elements, has to be set again
        // here.
        auto* cell = table.dequeueAs<SettingsCell>(QStringLiteral("moreTableCell%1").arg(static_cast<int>(type)));
        cell->setBackgroundColor(Qt::white);
        cell->setShowNewGuide(false);
        cell->setName(rowName(row));
        cell->setElements(row == Row::Wallet ? QVariantMap{{SettingsCell::kTitleKey, localized(look.titleKey)},
                                                           {SettingsCell::kIconKey, QString(look.icon)}}
                                             : QVariantMap{},
                          type);
        if (row == Row::Wallet) {
            // The recharge screens decide where the button leads; without them it is left out.
            cell->rechargeButton()->setHidden(!isPortConnected<RechargeScreens>());
        } else {
            cell->setAccessoryView(nullptr);
            cell->setShouldPop(false);
            // There is a single pocket view, and its back view goes into the cell filled last.
            // updatePocketView() must not reload the table, or filling this cell would start the
            // filling over again.
            cell->addSubview(m_pocketView.backview());
            updatePocketView();
        }
        return cell;
    }
    const bool showsValue = row == Row::MonthlyVip;
    const auto type = showsValue ? SettingsCellType::IconTitleValue : SettingsCellType::IconTitle;
    auto* cell = table.dequeueAs<SettingsCell>(QStringLiteral("moreTableCell%1").arg(static_cast<int>(type)));
    cell->setBackgroundColor(Qt::white);
    cell->setShowNewGuide(false);

    QVariantMap elements{{SettingsCell::kTitleKey, localized(look.titleKey)},
                         {SettingsCell::kIconKey, QString(look.icon)}};
    if (showsValue) {
        const PLVUserModel& user = PLVUserManager::sharedInstance().user();
        // Only a member has an expiry date to show. Others get an empty text, which replaces what
        // a reused cell may have held.
        elements[SettingsCell::kValueKey] = user.monthlyType == MonthlyType::Member
                                                ? user.expiredTimeStr(localized("StringMonthlyExpireTimeShortFormat")) +
                                                      localized("StringMoreTabVipExpireTip")
                                                : QString();
    }
    cell->setElements(elements, type);
    cell->setName(rowName(row));
    if (row == Row::MonthlyVip)
        cell->setShowNewGuide(PLVAppInfoManager::sharedInstance().isUseMonthlyGuide());
    else if (row == Row::Feedback)
        cell->setShowNewGuide(PLVUserManager::sharedInstance().notices().shouldNoticeCustomResponse());
    return cell;
}

std::optional<double> PLVMoreTabRootViewController::rowHeight(TableView&, IndexPath path) {
    // An empty result leaves the row at the height set on the table as a whole.
    if (m_rows.value(path.section).value(path.row) != Row::WalletValues)
        return {};
    // An error counts only for a wallet that is on show. With option 1, a failed own wallet makes
    // the row 84 high, while a partner error left from earlier keeps it at 64.
    const bool failing = (m_walletGetError && (m_appChargeOpt & kOwnWallet)) ||
                         (m_partnerWalletGetError && (m_appChargeOpt & kPartnerWallet));
    return failing ? kWalletRowHeightWithRetry : kWalletRowHeight;
}

std::optional<double> PLVMoreTabRootViewController::headerHeight(TableView&, int section) {
    return section == 0 ? 0 : 1;
}

std::optional<double> PLVMoreTabRootViewController::footerHeight(TableView&, int section) {
    // Leaves room below the last section; with five sections that is section 4.
    return section == m_rows.size() - 1 ? 35 : 0;
}

void PLVMoreTabRootViewController::didSelectRow(IndexPath path) {
    const auto open = [](ViewController* screen) {
        screen->view()->setFrame(screenBounds());
        mainNavigation().pushViewController(screen);
    };
    PLVUserManager& users = PLVUserManager::sharedInstance();

    switch (m_rows.value(path.section).value(path.row)) {
    case Row::Wallet:
    case Row::WalletValues:
        // The wallet has buttons of its own.
        break;
    case Row::BillingRecords:
        // The page opens from the innermost callback, after the login check and the balance read.
        // The click is reported outside the balance callback, so it counts even when the read ends
        // in a refused identity.
        users.autoCheckLogin(this, [this] {
            doCheckUserValidAndUpdateBalance([] { port<PaidReadingPages>().showBillingRecords(); });
            reportClick(60002, Stat::Click_Mine_BillingRecords, Stat::PageView_MineTab);
        });
        break;
    case Row::BoughtBooks:
        users.autoCheckLogin(this, [this] {
            doCheckUserValidAndUpdateBalance([] { port<PaidReadingPages>().showBoughtBooks(); });
            reportClickThenEvent(60003, Stat::Click_Mine_BuyBooks, Stat::PageView_MineTab);
        });
        break;
    case Row::MonthlyVip:
        users.autoCheckLogin(this, [this] {
            doCheckUserValidAndUpdateBalance([this] {
                // Written before the reload, which asks isUseMonthlyGuide() again for the mark on
                // this row.
                UserDefaults::setValue(PLVAppInfoManager::kMonthlyGuideKey, "1");
                reloadTable();
                port<Navigator>().updateTabBarFloatNew();
                port<PaidReadingPages>().showMonthlyVip();
            });
        });
        break;
    case Row::MyComments:
        if (!users.isLogin())
            PLVToastManager::showNoticeToastWithName("StringCommentNeedLogin", PLVToastMark::Error);
        users.autoCheckLoginOpt(LoginGateOption::RequireAccount, this, [this](LoginGateOutcome outcome) {
            // A login that ends in any other outcome opens nothing, so the reader has to tap the
            // row again.
            if (outcome == LoginGateOutcome::SameUser)
                enterMyCommentVC();
        });
        break;
    case Row::Settings:
        reportClick(Stat::Click_Mine_Settings, Stat::PageView_MineTab);
        open(new PLVSettingViewController);
        break;
    case Row::Rating:
        reportClick(Stat::Click_Mine_Rate, Stat::PageView_MineTab);
        openStorePage();
        break;
    case Row::Feedback:
        reportClick(Stat::Click_Mine_Feedback, Stat::PageView_MineTab);
        openFeedback();
        break;
    case Row::About:
        reportClick(Stat::Click_Mine_About, Stat::PageView_MineTab);
        open(new PLVAboutViewController);
        break;
    }
}

// The balance answers once on every path; only a refused identity asks for the login again.
void PLVMoreTabRootViewController::doCheckUserValidAndUpdateBalance(std::function<void()> then) {
    PLVUserManager::sharedInstance().wallet().updateBalance(this, [this, then](BalanceResult result) {
        // An incomplete or failed read still goes on to then(), so a balance that cannot be
        // fetched does not keep the reader from the page. A refused identity returns early, and
        // the whole check starts over with the same then() after the login.
        switch (result) {
        case BalanceResult::Updated:
            loadTopViewData();
            break;
        case BalanceResult::IdentityRefused:
            PLVUserManager::sharedInstance().validateFailedLogin(
                this, [this, then] { doCheckUserValidAndUpdateBalance(then); });
            return;
        case BalanceResult::Incomplete:
            PLVToastManager::showNoticeToastWithName("StringToastBalanceUpdateFailed", PLVToastMark::Error);
            break;
        case BalanceResult::Failed:
            break;
        }
        then();
    });
}

void PLVMoreTabRootViewController::enterMyCommentVC() {
    doCheckUserValidAndUpdateBalance([] { port<MyCommentsPage>().showMyComments(); });
}

void PLVMoreTabRootViewController::openFeedback() {
    UserNotices& notices = PLVUserManager::sharedInstance().notices();
    // Remembered before the flag is cleared, because it decides whether the page opens on the
    // reader's own feedback.
    const bool hadReply = notices.hasCustomResponse();
    if (hadReply) {
        notices.setHasCustomResponse(false);
        notices.udpateAndSaveUserData(UserNoticeKind::FeedbackReply);
        port<Navigator>().updateTabBarFloatNew();
    }
    reloadTable();
    gotoFeedBackViewController(hadReply);
}

void PLVMoreTabRootViewController::gotoFeedBackViewController(bool jumpToMyFeedback) {
    const QString host = appConfig("feedbackHost");
    // rows() leaves the feedback row out when there is no host; this test also covers a host that
    // has gone since the rows were built.
    if (host.isEmpty())
        return PLVToastManager::showNoticeToastWithName("StringFeatureNotAvailable", PLVToastMark::Error);
    QString url = "http://" + host + "/feedback/index/index?instance=iospelio&pfid=" + appConfig("feedbackProductID");
    if (jumpToMyFeedback)
        url += "&jump_to_tab=my_feedback";
    auto* page = new PLVPublicWebViewController(localized("StringMoreTabFeedback"), url, {}, WebViewOption::History);
    page->setAddShareUrlMode(AddShareUrlMode::AccountPages);
    mainNavigation().pushViewController(page);
}

void PLVMoreTabRootViewController::userInfoAction() {
    reportClick(Stat::Click_Mine_Figure, Stat::PageView_MineTab);
    // A visitor's tap is reported twice, as a tap on the avatar and as one by a visitor. The
    // information page opens in both cases.
    if (!PLVUserManager::sharedInstance().isLogin())
        reportClick(60016, Stat::Click_Mine_Visitor_Click_Figure, Stat::PageView_MineTab);
    mainNavigation().pushViewController(new PLVUserInformationViewController);
}

void PLVMoreTabRootViewController::loginAction() {
    reportClick(60017, Stat::Click_Mine_Visitor_Click_Login, Stat::PageView_MineTab);
    PLVUserManager::sharedInstance().showLoginView(PLVUserLoginVCShowType::Present,
                                                   port<Navigator>().mainViewController());
}

// --- Appearing ---

void PLVMoreTabRootViewController::viewWillAppear(bool animated) {
    PLVUIViewController::viewWillAppear(animated);
    // showPartnerRecharge() sets this flag when it hides the bar. Clearing it while reading it
    // pairs one hiding with one return.
    if (std::exchange(m_tabBarHiddenForPartner, false))
        port<Navigator>().resumeTabbar();
    // The options decide both the rows and the membership mark, so a change rebuilds the table and
    // the header.
    if (updateAppChargeOptionIsChanged()) {
        reloadTable();
        loadTopViewData();
    }
    if (m_walletGetError || m_partnerWalletGetError)
        m_pocketView.autoCheckRetryButtonDoingRefresh();
    m_moreTable->clearSelection(animated);
    // The balance may have changed on a page over the tab or in another tab; its notice brings the new values.
    if (PLVAppInfoManager::sharedInstance().isChargedAppVer())
        PLVUserManager::sharedInstance().wallet().updateBalance(this, {});
    // Counts up values that arrived while the tab was out of sight. The delay is followed by a
    // fresh test that the tab is still in view.
    m_appearCountUp = after(kAppearCountUpDelay, this, [this] { pocketViewSwitchCacheValueToValueAnimation(); });
}

void PLVMoreTabRootViewController::pocketViewSwitchCacheValueToValueAnimation() {
    // Tested when the timer fires and not when it is set: this tab must be the current one, with
    // no page pushed over it. Otherwise the old figures stay until the next appearance.
    if (isViewLoaded() && static_cast<int>(port<Navigator>().currentTabType()) == viewIndex() &&
        mainNavigation().viewControllers().size() == 1)
        m_pocketView.switchCacheValueToValueAnimation();
}

void PLVMoreTabRootViewController::viewWillDisappear(bool animated) {
    PLVUIViewController::viewWillDisappear(animated);
    // updatePocketView() takes a count below 2 as the first visit. Adding 2 on each disappearance
    // means that, from a start of 0, leaving the tab once ends that visit.
    m_viewAppearDisAppearTimes += 2;
}

void PLVMoreTabRootViewController::didEnterTabMine(int index) {
    // The notice comes for other tabs as well, and a switch to one of them ends this tab's page
    // view.
    if (index != viewIndex())
        return endPageView(Stat::PageView_MineTab);
    beginPageView(Stat::PageView_MineTab);
    PLVUserManager& users = PLVUserManager::sharedInstance();
    // The default user is activated first, and neither wallet is read on this path.
    if (users.isDefaultUser())
        return users.activateUserWithCompletion();
    refreshWallet();
    refreshPartnerWallet();
}

void PLVMoreTabRootViewController::refreshWallet() {
    // A refused identity asks for the login and sets no error flag, so no retry button appears for
    // it. Incomplete and failed reads both set the flag, and an incomplete one also shows a toast.
    PLVUserManager::sharedInstance().wallet().updateBalance(this, [this](BalanceResult result) {
        if (result == BalanceResult::Updated && isViewLoaded())
            loadTopViewData();
        else if (result == BalanceResult::IdentityRefused)
            PLVUserManager::sharedInstance().validateFailedLogin(this, {});
        if (result == BalanceResult::Incomplete)
            PLVToastManager::showNoticeToastWithName("StringToastBalanceUpdateFailed", PLVToastMark::Error);
        if (result == BalanceResult::Incomplete || result == BalanceResult::Failed) {
            m_walletGetError = true;
            autoShowPocketViewRefresh(true);
        }
    });
}

void PLVMoreTabRootViewController::refreshPartnerWallet() {
    if (!(m_appChargeOpt & kPartnerWallet))
        return;
    // Success needs nothing here: the notice of a new partner balance clears the flag and updates
    // the figures.
    PLVUserManager::sharedInstance().wallet().getMIGuBalance(this, [this](bool fetched) {
        if (fetched)
            return;
        m_partnerWalletGetError = true;
        autoShowPocketViewRefresh(true);
    });
}

// Brings the row and its retry button in line with the error flags, and returns whether a shown
// wallet is still failing. Passing false keeps the button turning while a retry runs, but when
// nothing is failing the turning is stopped whatever was passed.
bool PLVMoreTabRootViewController::autoShowPocketViewRefresh(bool stopLoading) {
    if (m_appChargeOpt == 0)
        return false;
    const PLVAppInfoManager& info = PLVAppInfoManager::sharedInstance();
    const bool failing =
        (m_walletGetError && info.isChargedAppVer()) || (m_partnerWalletGetError && (m_appChargeOpt & kPartnerWallet));
    // Reloaded because the height of the wallet row depends on the flags: 84 with a retry button,
    // 64 without.
    reloadTable();
    m_pocketView.showRetryButton(failing, failing ? stopLoading : true);
    return failing;
}

// --- Wallet ---

void PLVMoreTabRootViewController::updatePocketView(CountUp countUp) {
    if (m_appChargeOpt == 0)
        return;
    const PLVAppInfoManager& info = PLVAppInfoManager::sharedInstance();
    UserWallet& wallet = PLVUserManager::sharedInstance().wallet();
    m_pocketView.hiddenPelioPocketView(!info.isChargedAppVer(), !(m_appChargeOpt & kPartnerWallet));
    m_pocketView.setCacheBeanRemain(wallet.balance());
    m_pocketView.setCacheBookCoupons(wallet.miGubalance());
    m_pocketView.setCacheCoupons(wallet.beanCouponCount());
    m_pocketView.setShowNewGuide(wallet.isShowBeanCountRedDot());
    m_pocketView.setValuesKnown(wallet.isBalanceKnown(), wallet.isMiguBalanceKnown(), wallet.isBeanCouponCountKnown());
    // On the first visit after start or a login the figures simply are there; later, only a rise is counted up, and
    // only where the reader sees it (the count waits for the tab to come into view again).
    if (countUp == CountUp::No || m_viewAppearDisAppearTimes < 2) {
        // A count that was already scheduled would otherwise run later over figures that are in
        // place.
        m_countUp.cancel();
        return m_pocketView.showValuesAtOnce();
    }
    // A fall from 100 to 80 shows now, while a rise from 80 to 100 waits for the timer and is
    // counted up. The timer's handle is kept so that the branch above can cancel it.
    m_pocketView.showFallenValuesAtOnce();
    m_countUp = after(kCountUpDelay, this, [this] { pocketViewSwitchCacheValueToValueAnimation(); });
}

void PLVMoreTabRootViewController::userRechargeAction() {
    // Without a wallet there is nothing to recharge; and one tap opens one page, so a tap while the methods are being
    // asked for, or while a page lies over the tab, is not another.
    if (m_appChargeOpt == 0 || m_rechargeMethodsPending || !isPortConnected<RechargeScreens>() ||
        mainNavigation().viewControllers().size() > 1 ||
        (navigationController() && navigationController()->viewControllers().size() > 1))
        return;
    const PLVAppInfoManager& info = PLVAppInfoManager::sharedInstance();
    // When needReleaseToUse() is false no methods are fetched, and the recharge page opens without
    // a chosen channel.
    if (!info.needReleaseToUse()) {
        return PLVUserManager::sharedInstance().autoCheckLogin(this, [this] {
            gotoRechargePage(PLVAppInfoManager::sharedInstance().enableMiguBook());
            reportClick(70018, Stat::Click_Recharge_MethodSelect_AutoToRechargePage, Stat::PageView_Recharge);
        });
    }
    // The methods are asked of the server: without a network the reader hears that, not that there are none.
    if (!PLVNetWorkManager::isReachable())
        return PLVToastManager::showNotReachableErrorToastInView(view());
    PLVUserManager::sharedInstance().autoCheckLogin(this, [this] {
        // Tested a second time, since another tap may have come through while the login was open.
        // Setting the flag only after the login means that a login given up does not leave it set.
        if (std::exchange(m_rechargeMethodsPending, true))
            return;
        PLVToastManager::showIndicatorToastWithName("StringToastLoading", view(), true);
        // The fetch takes no receiver, so the lambda holds a QPointer, which turns null when this
        // screen is destroyed.
        port<RechargeScreens>().fetchRechargeMethods([screen = QPointer(this)](const RechargeMethods& methods) {
            // The loading toast blocks every touch and never ends by itself, so it goes first, whatever follows.
            PLVToastManager::dismissToast();
            if (screen) {
                // Cleared before the methods are handled: a needed login leads back to
                // userRechargeAction(), which does nothing while the flag is set.
                screen->m_rechargeMethodsPending = false;
                screen->rechargeMethodsArrived(methods);
            }
        });
    });
}

void PLVMoreTabRootViewController::rechargeMethodsArrived(const RechargeMethods& methods) {
    if (methods.status != RechargeMethods::kSuccess) {
        // A refused request asks for the login and then begins the recharge again from the start,
        // fetching the methods anew.
        if (methods.needLogin)
            return PLVUserManager::sharedInstance().validateFailedLogin(this, [this] { userRechargeAction(); });
        return showRechargeMethodsError();
    }
    // A version that sells beans offers its own channels first; otherwise the partner's pages, where it may be paid.
    if ((!PLVAppInfoManager::sharedInstance().isChargedAppVer() || methods.channels.isEmpty()) &&
        methods.enableMiguPay) {
        reportClick(70018, Stat::Click_Recharge_MethodSelect_AutoToRechargePage, Stat::PageView_Recharge);
        return showPartnerRecharge();
    }
    // What gets here is a charged version with channels, or a reply without partner payment. No
    // channel is an error, several open the list, and a single known one goes straight to its
    // page.
    if (methods.channels.isEmpty())
        return showRechargeMethodsError();
    if (methods.channels.size() > 1)
        return gotoRechargeMethodPage(methods);
    const int channel = methods.channels.first();
    if (channel == RechargeMethods::kUnknownChannel)
        return showRechargeMethodsError();
    reportClick(70018, Stat::Click_Recharge_MethodSelect_AutoToRechargePage, Stat::PageView_Recharge);
    gotoRechargePage(methods.enableMiguPay, channel);
}

void PLVMoreTabRootViewController::showRechargeMethodsError() {
    PLVToastManager::showNoticeToastWithName("StringPruchaseGetRechargeMethodSelectErr", PLVToastMark::Error);
}

void PLVMoreTabRootViewController::gotoRechargeMethodPage(const RechargeMethods& methods) {
    if (methods.hasThirdPartyPay)
        reportClick(70011, Stat::Click_Recharge_MethodSelect_ShowWithThirdPartyPay, Stat::PageView_Recharge);
    else
        reportClick(70012, Stat::Click_Recharge_MethodSelect_ShowWithoutThirdPartyPay, Stat::PageView_Recharge);
    port<RechargeScreens>().showMethodList(methods, true);
}

void PLVMoreTabRootViewController::gotoRechargePage(bool showPartnerEntry, std::optional<int> channel) {
    // An absent channel never equals a number, so a call without one passes this test.
    if (channel == RechargeMethods::kUnknownChannel)
        return;
    beginPageView(Stat::PageView_Recharge);
    endPageView(Stat::PageView_Recharge);
    PLVUserManager::sharedInstance().wallet().updateBalance(this, {});
    port<RechargeScreens>().showRecharge(channel, showPartnerEntry);
    reportClickThenEvent(60001, Stat::Click_Mine_Recharge, Stat::PageView_MineTab);
}

// The partner's pages open over this tab, in its own stack, and report back here.
void PLVMoreTabRootViewController::showPartnerRecharge() {
    // Without a navigation stack of its own, this tab has nowhere to put the partner's pages and
    // does nothing.
    NavigationController* navigation = navigationController();
    if (!navigation)
        return;
    port<PartnerRechargePages>().showPartnerRechargeOn(
        navigation, {this, this}, [screen = QPointer(this)](bool opened) {
            // The tab bar would cover the foot of the partner's page; it comes back with this screen.
            if (screen && opened && !std::exchange(screen->m_tabBarHiddenForPartner, true))
                port<Navigator>().hideTabbar();
        });
}

void PLVMoreTabRootViewController::miguRechargeResult(bool finished, int /*rechargeType*/) {
    // An unfinished recharge leaves the partner's page open. A finished one asks for the partner's
    // balance and takes the page off the stack without waiting for the answer.
    if (!(m_appChargeOpt & kPartnerWallet) || !finished)
        return;
    PLVUserManager::sharedInstance().wallet().getMIGuBalance();
    if (NavigationController* navigation = navigationController())
        navigation->popViewController(false);
}

void PLVMoreTabRootViewController::pocketViewMiguCouponClicked() {
    if (!(m_appChargeOpt & kPartnerWallet))
        return;
    PLVUserManager::sharedInstance().autoCheckLogin(this, [this] {
        doCheckUserValidAndUpdateBalance([] {
            // Called without a callback: a new balance reaches this tab through the partner
            // balance notice while the page is already opening.
            PLVUserManager::sharedInstance().wallet().getMIGuBalance();
            port<PartnerRechargePages>().showPartnerBalance();
            reportClick(60005, Stat::Click_Mine_MiguCoupons, Stat::PageView_MineTab);
        });
    });
}

void PLVMoreTabRootViewController::pocketViewBeanRemainClicked() {
    // The balance page belongs to the recharge screens, so their port is required besides the
    // wallet. The coupons page below belongs to another port and asks for the wallet bit alone.
    if (!(m_appChargeOpt & kOwnWallet) || !isPortConnected<RechargeScreens>())
        return;
    PLVUserManager::sharedInstance().autoCheckLogin(this, [this] {
        doCheckUserValidAndUpdateBalance([] {
            port<RechargeScreens>().showMyBalance();
            reportClick(60004, Stat::Click_Mine_BookBeans, Stat::PageView_MineTab);
        });
    });
}

// Opening the coupons counts them as seen.
void PLVMoreTabRootViewController::pocketViewCouponsClicked() {
    if (!(m_appChargeOpt & kOwnWallet))
        return;
    PLVUserManager::sharedInstance().autoCheckLogin(this, [this] {
        doCheckUserValidAndUpdateBalance([this] {
            port<PaidReadingPages>().showCouponInfo();
            PLVUserManager::sharedInstance().wallet().resetPreBeanCount();
            // Taken off by hand, as the mark would otherwise stay until the next
            // updatePocketView().
            m_pocketView.setShowNewGuide(false);
            reportClick(60006, Stat::Click_Mine_Vouchers, Stat::PageView_MineTab);
        });
    });
}

// Retries one after the other, the partner's wallet first and the own one second, so both flags
// are settled when endRetry() reports a single result. If just the partner failed,
// retryOwnWallet() goes straight on to endRetry().
void PLVMoreTabRootViewController::pocketViewRetryClicked() {
    // The row keeps turning while the reads run.
    if (!autoShowPocketViewRefresh(false))
        return;
    reportClick(60011, Stat::Click_Mine_Refresh_Balance, Stat::PageView_MineTab);
    if (!m_partnerWalletGetError)
        return retryOwnWallet();
    // The partner's session may be what failed: it starts afresh.
    port<PartnerSession>().clearCookies();
    // login() takes no receiver, so a guard is tested before this object is touched. The balance
    // read further in is given the object itself.
    port<PartnerSession>().login([this, guard = QPointer<QObject>(this)](bool signedIn) {
        if (!guard)
            return;
        // Without a session the partner's flag stays set, but the own wallet still gets its turn.
        if (!signedIn)
            return retryOwnWallet();
        PLVUserManager::sharedInstance().wallet().getMIGuBalance(this, [this](bool fetched) {
            if (fetched)
                m_partnerWalletGetError = false;
            retryOwnWallet();
        });
    });
}

void PLVMoreTabRootViewController::retryOwnWallet() {
    // endRetry() has to run even when there is nothing to read, because it stops the turning
    // button.
    if (!m_walletGetError)
        return endRetry();
    PLVUserManager::sharedInstance().wallet().updateBalance(this, [this](BalanceResult result) {
        // The flag must be cleared before endRetry(), which works out from it whether an error
        // remains.
        if (result == BalanceResult::Updated)
            m_walletGetError = false;
        endRetry();
    });
}

void PLVMoreTabRootViewController::endRetry() {
    // The retry counts as a success only when no shown wallet is failing any more: with the
    // partner's mended and the own one still failing, a failure is reported and the button stays.
    if (autoShowPocketViewRefresh(true))
        reportClick(60013, Stat::Click_Mine_Refresh_Balance_Failure, Stat::PageView_MineTab);
    else
        reportClick(60012, Stat::Click_Mine_Refresh_Balance_Success, Stat::PageView_MineTab);
}

} // namespace pelio
