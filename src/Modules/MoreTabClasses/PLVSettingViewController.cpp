/*
 * Builds the settings page from a list of sections that depends on the connected ports, the app
 * information and the login. The table callbacks find their Row by position in m_rows, so that
 * list has to change together with the table: it is set before the source and rebuilt in
 * reloadTable. Most switches store their value at once, while monthly renewal goes to the server
 * and shows only what comes back. The other rows open a page, clear the cache or lead to the exit
 * page, and many of these actions also report statistics.
 */
#include "Modules/MoreTabClasses/PLVSettingViewController.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Settings/PLVUserSettings.h"
#include "CommonLibs/Statistics/PLVKQUserStatDefines.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Modules/Account/PLVExitViewController.h"
#include "Modules/MoreTabClasses/MineTabPorts.h"
#include "Modules/MoreTabClasses/SettingsCache.h"
#include "Platform/System/Device.h"
#include "Platform/System/LocalNotifications.h"
#include "Platform/System/Queues.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/ActionSheet.h"
#include "Platform/Ui/AlertView.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/Switch.h"
#include "Shared/Cells/PLVSettingsTableViewCommonCell.h"
#include "Shared/Navigator.h"
#include "Shared/Ports/LaterFeatures.h"
#include "Shared/Theme/PLVAppThemeManager.h"
#include "Shared/Theme/PLVGlobalParameterDefine.h"
#include "Shared/Toast/PLVToastManager.h"
#include "Shared/Views/PLVCustomNavbarView.h"

namespace pelio {
namespace {

using Row = PLVSettingViewController::Row;

// rows() puts the common section first whatever else is present, so this index is fixed; the
// sections after it can shift.
constexpr int kCommonSection = 0;
constexpr double kLogoutRowHeight = 60;
constexpr Duration kClearedToastDelay = 600ms;
// The two dialogs count their buttons differently: confirming is index 0 in the logout sheet and
// index 1 in the cache alert.
constexpr int kSheetConfirm = 0;
constexpr int kAlertConfirm = 1;
constexpr double kDenseScreenScale = 1.1;

QString monthlyFailureKey() {
    // The message follows from the membership type stored for the user, not from the server's
    // reply, so any failure other than a refused identity ends up here.
    switch (PLVUserManager::sharedInstance().user().monthlyType) {
    case MonthlyType::None:
        return "StringToastLoadingNoMonthlySet";
    case MonthlyType::Expired:
        return "StringToastLoadingExpiredMonthlySet";
    default:
        return "StringSettingAutoMonthlyFail";
    }
}

// What the notification hint calls the device: a tablet or a music player is named as such. The phone model that the
// app gives itself is only what the servers are told, and the reader may hold a phone or sit at a computer, so
// anything else is "this device".
QString deviceWord() {
    const QString model = Device::profile().model;
    if (model.contains("iPod"))
        return "iPod";
    return model.contains("iPad") ? "iPad" : localized("StringMoreTabThisDevice");
}

// One decimal at most: "2", "1.5".
QString megabytesText(double megabytes) {
    // Rounding is done on tenths: 1.46 becomes 14.6, then 15, then 1.5. The 'g' format drops a
    // trailing zero, and 12 digits keep large sizes out of exponent notation.
    return QString::number(std::round(megabytes * 10) / 10, 'g', 12);
}

} // namespace

PLVSettingViewController::~PLVSettingViewController() {
    // The table must not ask a half-destroyed page for rows. The pointer is still null if loadView
    // has not run.
    if (m_settingTable)
        m_settingTable->setSource(nullptr);
}

// The first row of a section also identifies it: headerHeight and footerTitle look at that row
// alone. SyncBookMarksWWAN therefore has to stay at the head of the common section, and a new row
// placed first elsewhere would change that section's footer or spacing.
QList<QList<Row>> PLVSettingViewController::rows() const {
    const PLVAppInfoManager& info = PLVAppInfoManager::sharedInstance();
    // The handlers for AutoBuy and AutoMonthly use this port without asking again whether it is
    // connected, so leaving the rows out here is what keeps them from being reached without it.
    // PreferSelect depends on its own port in the same way.
    const bool paidReading = isPortConnected<PaidReadingPages>();

    QList<Row> common{Row::SyncBookMarksWWAN};
    if (paidReading && isPortConnected<MonthlyScreens>() && info.supportMonthly() && info.needReleaseToUse())
        common << Row::AutoMonthly;
    if (paidReading && !info.isPurePelioFreeVer())
        common << Row::AutoBuy;
    common << Row::Notifications;

    QList<QList<Row>> sections{common};
    if (isPortConnected<PreferencePage>())
        sections << QList<Row>{Row::PreferSelect};
    sections << QList<Row>{Row::WifiAutoDownload} << QList<Row>{Row::Cache};
    if (PLVUserManager::sharedInstance().isLogin())
        sections << QList<Row>{Row::Logout};
    return sections;
}

void PLVSettingViewController::loadView() {
    PLVUIViewController::loadView();
    view()->add<PLVCustomNavbarView>(localized("StringMoreTabSetting"), PLVCustomNavbarItem::back([this] { back(); }));
    // A whole point under the title where the screen has too few pixels for half of one.
    View* line = view()->add<View>(
        QRectF(0, kNavigationBarHeight - 0.5, screenWidth(), screenScale() > kDenseScreenScale ? 0.5 : 1));
    line->setName("settings.titleLine");
    line->setBackgroundColor(themeColor("NaviBottomLineBGColor"));

    m_settingTable = view()->add<TableView>(
        QRectF(0, kNavigationBarHeight, screenWidth(), screenHeight() - kNavigationBarHeight), TableStyle::Grouped);
    m_settingTable->setName("settings.table");
    m_settingTable->setBackgroundColor(QColor(0xf9, 0xf9, 0xfb));
    m_settingTable->setSeparatorColor(QColor(0xe2, 0xe2, 0xe2));
    m_settingTable->setRowHeight(PLVSettingsTableViewCommonCell::kRowHeight);
    m_settingTable->setSectionFooterHeight(35);
    m_settingTable->setScrollsToTop(true);
    // The list has to be filled before the source is set, because the table's questions are
    // answered from it.
    m_rows = rows();
    m_settingTable->setSource(this);
    connect(m_settingTable, &TableView::didSelect, this, [this](IndexPath path) {
        // Deselecting first means the row is no longer highlighted when a page or dialog opens
        // over the table.
        m_settingTable->deselect(path);
        didSelectRow(path);
    });

    // The logout row comes and goes with the login.
    kUserDidLogout.observe(this, [this] { reloadTable(); });
    kUserDidLogin.observe(this, [this] { onMain(this, [this] { reloadTable(); }); });
}

void PLVSettingViewController::viewWillAppear(bool animated) {
    PLVUIViewController::viewWillAppear(animated);
    m_settingTable->clearSelection(animated);
    // Paired with endPageView in viewWillDisappear; both must name the same page.
    beginPageView(Stat::PageView_Settings);
}

void PLVSettingViewController::viewWillDisappear(bool animated) {
    PLVUIViewController::viewWillDisappear(animated);
    endPageView(Stat::PageView_Settings);
}

void PLVSettingViewController::reloadTable() {
    // The new list must be in place before reloadData, or the table would rebuild itself from the
    // old sections.
    m_rows = rows();
    m_settingTable->reloadData();
}

// --- Rows ---

TableViewCell* PLVSettingViewController::switchCell(const QString& titleKey, bool on,
                                                    std::function<void(Switch&, bool)> changed) {
    auto* cell = new PLVSettingsTableViewCommonCell;
    cell->setElements({{PLVSettingsTableViewCommonCell::kTitleKey, localized(titleKey)}}, SettingsCellType::Title);
    auto* toggle = new Switch;
    toggle->setName(titleKey + ".switch");
    toggle->setOnColor(themeColor("AppCommonThemeColor"));
    toggle->setOn(on);
    // Connected after setOn, so that setting the initial value cannot reach the callback as if the
    // reader had changed it. The raw toggle pointer is valid inside the handler because the toggle
    // itself is the sender.
    connect(toggle, &Switch::toggled, this,
            [toggle, changed = std::move(changed)](bool isOn) { changed(*toggle, isOn); });
    cell->setAccessoryView(toggle);
    cell->setShouldPop(false);
    return cell;
}

TableViewCell* PLVSettingViewController::cellForRow(TableView& table, IndexPath path) {
    using SettingsCell = PLVSettingsTableViewCommonCell;
    // Builds a new cell on each call instead of reusing one, so a reload reads all the values
    // shown afresh.
    const auto titled = [](const QString& titleKey, SettingsCellType type, const QString& value = {}) {
        auto* cell = new SettingsCell;
        cell->setElements({{SettingsCell::kTitleKey, localized(titleKey)}, {SettingsCell::kValueKey, value}}, type);
        return cell;
    };
    PLVUserSettings& settings = PLVUserSettings::sharedInstance();

    switch (m_rows.value(path.section).value(path.row)) {
    case Row::SyncBookMarksWWAN:
        return switchCell("StringSettingSyncBookMarksWWANSwitch", settings.syncBookMarksWWANSwitch(),
                          [](Switch&, bool on) {
                              PLVUserSettings& switches = PLVUserSettings::sharedInstance();
                              switches.setSyncBookMarksWWANSwitch(on);
                              switches.saveSettingWithKey(PLVUserSettings::syncBookMarksWWANSwitchKey(), on);
                          });
    case Row::AutoMonthly:
        // Unlike the other switches this one stores nothing itself; setMonthSwitch decides what it
        // shows.
        return switchCell("StringSettingAutoMonthly", PLVUserManager::sharedInstance().user().isMonthlyAutoRenew,
                          [this](Switch& monthSwitch, bool on) { setMonthSwitch(monthSwitch, on); });
    case Row::AutoBuy:
        return titled("StringMoreTabAutomaticBuySet", SettingsCellType::Title);
    case Row::Notifications: {
        SettingsCell* cell = titled("StringMoreTabNotificationSwitch", SettingsCellType::Title);
        // This row only displays the permission as it stands when the cell is built; didSelectRow
        // does nothing for it.
        auto* state = new Label(QRectF(),
                                localized(LocalNotifications::areAllowed() ? "StringSettingNotificationOn"
                                                                           : "StringSettingNotificationOff"),
                                systemFont(14), QColor(0xaa, 0xaa, 0xaa));
        state->setName("settings.notifications");
        state->sizeToFit();
        cell->setAccessoryView(state);
        cell->setShouldPop(false);
        return cell;
    }
    case Row::PreferSelect:
        return titled("StringSettingPreferSelect", SettingsCellType::Title);
    case Row::WifiAutoDownload:
        return switchCell("StringSettingWifiAutoDownload", settings.wifiAutoDownloadSwitch(), [](Switch&, bool on) {
            PLVUserSettings& switches = PLVUserSettings::sharedInstance();
            switches.setWifiAutoDownloadSwitch(on);
            // The user id is appended to the key, so the choice is saved separately for each
            // account. The bookmark switch adds nothing to its key.
            switches.saveSettingWithKey(
                PLVUserSettings::wifiAutoDownloadSwitchKey() + PLVUserManager::sharedInstance().userId(), on);
            reportEvent(on ? 220001 : 220002);
            reportClick(on ? Stat::Click_Settings_WifiAutoDownloadedOn : Stat::Click_Settings_WifiAutoDownloadedOff,
                        Stat::PageView_Settings);
        });
    case Row::Cache: {
        // The size is measured while the cell is built, which is why clearing the cache has to end
        // with a table reload.
        SettingsCell* cell =
            titled("StringSettingCLearCache", SettingsCellType::TitleValue,
                   localized("StringSettingCacheCurrentLabel").arg(megabytesText(SettingsCache::cacheSize())));
        cell->setName("settings.cache");
        return cell;
    }
    case Row::Logout: {
        auto* cell = new SettingsCell(QRectF(0, 0, table.width(), kLogoutRowHeight));
        cell->setElements({}, SettingsCellType::Logout);
        cell->setName("settings.logout");
        return cell;
    }
    }
    // Keeps the table from getting a null cell should a Row have no case above.
    return new SettingsCell;
}

std::optional<double> PLVSettingViewController::headerHeight(TableView&, int section) {
    if (section == kCommonSection)
        return 35;
    // Tested by row and not by index, because the download section is the third with the
    // preference page and the second without it. The remaining sections get 1 point, as the 35
    // point footers already separate them.
    return m_rows.value(section).value(0) == Row::WifiAutoDownload ? 25 : 1;
}

QString PLVSettingViewController::footerTitle(TableView&, int section) {
    // The text belongs to the whole section but is chosen by its first row, so it stays right when
    // the preference section is absent. Cache and Logout get no text.
    switch (m_rows.value(section).value(0)) {
    case Row::SyncBookMarksWWAN:
        return localized("StringMoreTabNotificationSwitchDetail").arg(deviceWord());
    case Row::PreferSelect:
        return localized("StringSettingPreferSelectTip");
    case Row::WifiAutoDownload:
        return localized("StringMoreTabWifiAutoDownloadSwitch");
    default:
        return {};
    }
}

void PLVSettingViewController::didSelectRow(IndexPath path) {
    switch (m_rows.value(path.section).value(path.row)) {
    case Row::AutoBuy:
        // The settings page and its click report sit in the continuation of the login check, so a
        // login that is not completed counts as no visit.
        PLVUserManager::sharedInstance().autoCheckLogin(this, [] {
            port<PaidReadingPages>().showAutoBuySettings();
            reportClick(Stat::Click_Settings_AutoBuy, Stat::PageView_Settings);
        });
        break;
    case Row::PreferSelect:
        beginPageView(Stat::PageView_PreferSelect);
        reportClick(Stat::Click_PreferSelect_Show, Stat::PageView_PreferSelect);
        reportEvent(190001);
        reportClick(Stat::Click_Settings_PreferSelect, Stat::PageView_Settings);
        reportEvent(19011);
        port<PreferencePage>().showPreferSelect();
        break;
    case Row::Cache:
        reportClick(Stat::Click_Settings_ClearCache, Stat::PageView_Settings);
        clearCacheAction();
        break;
    case Row::Logout:
        logoutAction();
        break;
    // The switch rows land here too: they are operated through their accessory view, and a tap on
    // the rest of the row has no effect.
    default:
        break;
    }
}

// --- Monthly renewal: the switch shows what the server has confirmed ---

void PLVSettingViewController::setMonthSwitch(Switch& monthSwitch, bool on) {
    // By now the tap has already moved the switch, so it is put back to the last confirmed value
    // first. Turning renewal on thus shows off until the server answers "1", and stays off if
    // there is no network, the login is given up or the request fails.
    monthSwitch.setOn(PLVUserManager::sharedInstance().user().isMonthlyAutoRenew);
    if (!PLVNetWorkManager::isReachable())
        return PLVToastManager::showNotReachableErrorToastInView(view());

    // A table reload can discard the cell and its switch while the login or the request is under
    // way, so the switch is tracked by a QPointer and tested before use.
    QPointer<Switch> target(&monthSwitch);
    PLVUserManager::sharedInstance().autoCheckLogin(this, [this, target, on] {
        PLVToastManager::showIndicatorToastWithName("StringPleaseWaitAMoment", view());
        port<PaidReadingPages>().setMonthlyAutoRenew(on, [this, target, on, guard = QPointer<QObject>(this)](
                                                             int code, const QJsonObject& reply) {
            PLVToastManager::dismissToast();
            // A success code without a data object is not taken as confirmation; it falls through
            // to the failure message.
            if (code == PaidReadingPages::kSuccess && reply["data"].isObject()) {
                const bool renews = reply["data"]["monthlyAutoRenewSwitch"].toString() == "1";
                // The user record is updated even if the switch is gone, so the next cell built
                // starts from the right value. The reply counts, not the wish: asking for on and
                // getting "0" leaves the switch and the reports at off.
                PLVUserManager::sharedInstance().user().isMonthlyAutoRenew = renews;
                if (target)
                    target->setOn(renews);
                reportClick(renews ? Stat::Click_Settings_MonthlyAutoRenewOn : Stat::Click_Settings_MonthlyAutoRenewOff,
                            Stat::PageView_Settings);
                reportEvent(renews ? 140040 : 140041);
            } else if (code == PaidReadingPages::kIdentityRefused) {
                // The page may have been closed before the reply came. Only this branch needs it,
                // to host the login; the others work without it.
                if (!guard)
                    return;
                // After the new login the whole request starts again with the same wish, including
                // the reset of the switch and the network test.
                PLVUserManager::sharedInstance().validateFailedLogin(this, [this, target, on] {
                    if (target)
                        setMonthSwitch(*target, on);
                });
            } else {
                PLVToastManager::showNoticeToastWithName(monthlyFailureKey(), PLVToastMark::Error);
            }
        });
    });
}

// --- Cache ---

void PLVSettingViewController::clearCacheAction() {
    // Anything up to kEmptyMegabytes counts as already empty, so the reader gets the success
    // notice at once, with no question and no clearing.
    if (SettingsCache::cacheSize() <= SettingsCache::kEmptyMegabytes) {
        PLVToastManager::showNoticeToastWithName("StringSettingAlreadyClearOver", PLVToastMark::Success, view());
        return;
    }
    auto* alert = new AlertView(localized("StringSettingCLearCache"), {}, localized("StringCancle"),
                                {localized("StringConfirm")});
    alert->onClicked(this, [this](int index) {
        if (index == kAlertConfirm)
            clearCache();
    });
    showAlertView(alert);
}

void PLVSettingViewController::clearCache() {
    PLVToastManager::showIndicatorToastWithName("StringSettingClearCaching", view());
    // The indicator shown above stays up until the completion runs, and clearCacheSuccess is what
    // takes it down.
    SettingsCache::clearCache(this, [this] { clearCacheSuccess(); });
}

void PLVSettingViewController::clearCacheSuccess() {
    // Builds the cache row again so that it shows the size measured after clearing.
    reloadTable();
    // Has to come before the notice, so that it removes the waiting indicator and not the notice
    // itself.
    PLVToastManager::dismissToast();
    PLVToastManager::showNoticeToastWithName("StringSettingClearSucces", PLVToastMark::Success, kClearedToastDelay,
                                             view());
}

// --- Logout: the exit page does it ---

void PLVSettingViewController::logoutAction() {
    // While logout is not allowed the tap is ignored without a message.
    if (!PLVUserManager::sharedInstance().isAllowLogout())
        return;
    auto* sheet = new ActionSheet(localized("StringSettingExitAccountAlert"), localized("StringCancle"),
                                  localized("StringConfirm"));
    sheet->onClicked(this, [](int index) {
        // Every index other than the confirm button is reported as a refusal.
        if (index != kSheetConfirm) {
            reportClick(Stat::Click_Mine_UserExit_Action_No, Stat::PageView_MineTab);
            reportEvent(60015);
            return;
        }
        // The lock may have closed again while the sheet was up.
        if (!PLVUserManager::sharedInstance().isAllowLogout())
            return;
        // Nothing is logged out at this point. The row disappears later, when kUserDidLogout makes
        // this page rebuild its list.
        port<Navigator>().mainNavViewController()->pushViewController(new PLVExitViewController);
        reportClick(Stat::Click_Mine_UserExit_Action_Yes, Stat::PageView_MineTab);
        reportEvent(60014);
    });
    showActionSheet(sheet);
}

} // namespace pelio
