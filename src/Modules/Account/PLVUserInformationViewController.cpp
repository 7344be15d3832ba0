/*
 * Presents the account page as a table in which each section holds a single row, driven by a list
 * of row kinds built once when the view loads. A section number is an index into that list, and
 * the cell, footer and selection callbacks look the kind up there. The user's data is read from
 * the user manager whenever a cell is made, so a reload is enough to show a new nickname.
 * Selecting a row pushes the matching screen, whose success comes back as a notification observed
 * here and is confirmed with a toast.
 */
#include "Modules/Account/PLVUserInformationViewController.h"

#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/PLVCommonUtil.h"
#include "Modules/Account/AccountNotifications.h"
#include "Modules/Account/PLVGetSecurityCodeViewController.h"
#include "Modules/Account/PLVModifyNickViewController.h"
#include "Modules/Account/PLVSetPasswordViewController.h"
#include "Platform/System/Device.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Gestures.h"
#include "Platform/Ui/NavigationController.h"
#include "Shared/Cells/PLVSettingsTableViewCommonCell.h"
#include "Shared/Theme/PLVAppThemeManager.h"
#include "Shared/Theme/PLVGlobalParameterDefine.h"
#include "Shared/Toast/PLVToastManager.h"
#include "Shared/Views/PLVCustomNavbarView.h"

namespace pelio {

namespace {

constexpr double kModuleLeft = 15;
constexpr double kFirstHeaderHeight = 35;
constexpr double kOtherHeaderHeight = 1;
constexpr double kFooterHeight = 35;
constexpr QRectF kTipFrame(kModuleLeft, 9, 250, 12);
// After the screen that announced the change has gone.
constexpr Duration kConfirmationDelay = 600ms;
// Where the page lies on the stack that the mine tab pushes it on.
constexpr int kPageIndex = 1;

} // namespace

// Works only when something lies above the page: with root, page and `screen` the stack holds 3
// and the pop goes ahead, with 2 or fewer it returns. The cast then checks that the controller at
// index 1 really is this page; if another one lies there, the stack is left as it is.
void PLVUserInformationViewController::returnFrom(const ViewController& screen) {
    NavigationController* navigation = screen.navigationController();
    if (!navigation || navigation->viewControllers().size() <= kPageIndex + 1)
        return;
    if (auto* page = dynamic_cast<PLVUserInformationViewController*>(navigation->viewControllers()[kPageIndex]))
        navigation->popToViewController(page, true);
}

void PLVUserInformationViewController::viewDidLoad() {
    PLVUIViewController::viewDidLoad();
    view()->add<PLVCustomNavbarView>(localized("StringUserInformationTitle"),
                                     PLVCustomNavbarItem::back([this] { back(true); }));

    const QRectF tableFrame(0, kNavigationBarHeight, view()->width(), view()->height() - kNavigationBarHeight);
    m_mainTable = view()->add<TableView>(tableFrame, TableStyle::Grouped);
    m_mainTable->setName("userInfo.table");
    m_mainTable->setBackgroundColor(themeColor("CommonViewBgColor", 1));
    m_mainTable->setRowHeight(PLVSettingsTableViewCommonCell::kRowHeight);
    m_mainTable->setSectionFooterHeight(kFooterHeight);
    m_mainTable->setSeparatorColor(QColor(0xe2, 0xe2, 0xe2));
    m_mainTable->setScrollsToTop(false);
    // The kinds must be in place before the source is set, because sectionCount answers from this
    // list.
    initCellModels();
    m_mainTable->setSource(this);
    connect(m_mainTable, &TableView::didSelect, this, [this](IndexPath path) { didSelectRow(path); });

    // Nothing in the table depends on the password, so this change needs only the toast. The
    // nickname is part of a cell's text, so that observer reloads as well.
    kModifyPasswordSuccess.observe(this, [this] { confirmChange("StringModifyPasswrodSuccess"); });
    kModifyNickNameSuccess.observe(this, [this] {
        confirmChange("StringModifyNickSuccess");
        m_mainTable->reloadData();
    });
}

// An account login gives three sections (nickname, password, id), any other login two, and no
// login just the id in section 0. Clearing first lets the list be built again without doubling its
// rows.
void PLVUserInformationViewController::initCellModels() {
    const PLVUserManager& users = PLVUserManager::sharedInstance();
    m_cellTypes.clear();
    if (users.isLogin()) {
        m_cellTypes << UserInfoCellType::NickNameCell;
        // An outside platform keeps the password of its own accounts.
        if (users.loginStyle() == PLVUserLoginStyle::Account)
            m_cellTypes << UserInfoCellType::PasswordCell;
    }
    m_cellTypes << UserInfoCellType::IdCell;
}

TableViewCell* PLVUserInformationViewController::cellForRow(TableView&, IndexPath path) {
    using Cell = PLVSettingsTableViewCommonCell;
    const PLVUserModel& user = PLVUserManager::sharedInstance().user();
    auto* cell = new Cell;

    // value() gives 0 for a section outside the list, which matches no kind; here that falls to
    // the nickname cell through `default`, while didSelectRow does nothing for it.
    switch (m_cellTypes.value(path.section)) {
    case UserInfoCellType::PasswordCell:
        cell->setName("userInfo.password");
        cell->setElements({{Cell::kTitleKey, localized("StringUerResetPassword")}}, SettingsCellType::Title);
        break;
    case UserInfoCellType::IdCell:
        cell->setName("userInfo.id");
        cell->setElements({{Cell::kTitleKey, localized("StringUserInformationId")}, {Cell::kValueKey, user.userId}},
                          SettingsCellType::TitleValue);
        // A tap on the id leads to no other screen, so the row shows no accessory.
        cell->accessoryView()->setHidden(true);
        cell->addGesture<LongPressGesture>([](const LongPressGesture& press) {
            // Once for each press, however long it is held.
            if (press.state() == GestureState::Began)
                copyUserId();
        });
        break;
    case UserInfoCellType::NickNameCell:
    default:
        cell->setName("userInfo.nick");
        cell->setElements({{Cell::kTitleKey, localized("StringUserInformationNick")}, {Cell::kValueKey, user.nickName}},
                          SettingsCellType::TitleValue);
        break;
    }
    return cell;
}

// With the footer height of 35, the gap between two sections comes to 35 + 1 = 36.
std::optional<double> PLVUserInformationViewController::headerHeight(TableView&, int section) {
    return section == 0 ? kFirstHeaderHeight : kOtherHeaderHeight;
}

// Only the id's section has a footer view, with the tip under the id; null leaves the others
// blank.
View* PLVUserInformationViewController::footerView(TableView& table, int section) {
    if (m_cellTypes.value(section) != UserInfoCellType::IdCell)
        return nullptr;

    auto* footer = new View(QRectF(0, 0, table.width(), 25));
    auto* tip = footer->add<Label>(kTipFrame, localized("StringUserInformationFeedBackTip"), appFont(12),
                                   themeColor("CommonTitleTextColor2", 1));
    // A long translation may shrink to 0.8 of its size, from 12 to 9.6, to stay on the one line of
    // the frame.
    tip->setMinimumScale(0.8);
    return footer;
}

void PLVUserInformationViewController::didSelectRow(IndexPath path) {
    // Deselecting comes before the navigation check, so the row does not stay marked when there is
    // no stack to push on.
    m_mainTable->deselect(path, false);
    NavigationController* navigation = navigationController();
    if (!navigation)
        return;

    switch (m_cellTypes.value(path.section)) {
    case UserInfoCellType::NickNameCell:
        navigation->pushViewController(new PLVModifyNickViewController, true);
        break;
    case UserInfoCellType::PasswordCell: {
        // A code can only go to a mobile number that the account really has; otherwise the old password serves.
        if (PLVCommonUtil::isTelNumber(PLVUserManager::sharedInstance().user().mobile))
            navigation->pushViewController(
                new PLVGetSecurityCodeViewController(PLVGetSecurityCodeViewControllerMode::ModifyPassword), true);
        else
            navigation->pushViewController(
                new PLVSetPasswordViewController(PLVSetPasswordViewControllerMode::ModifyPasswordByOldPwd), true);
        break;
    }
    // The id is copied by the long press set up in cellForRow; a tap only clears the selection.
    case UserInfoCellType::IdCell:
        break;
    }
}

// Static, so the gesture's handler needs no pointer to the page. The pasteboard is read back, and
// success is announced only if it now holds the id.
void PLVUserInformationViewController::copyUserId() {
    const QString userId = PLVUserManager::sharedInstance().userId();
    Device::setPasteboardText(userId);
    if (Device::pasteboardText() == userId)
        PLVToastManager::showNoticeToastWithName("StringCopySuccess", PLVToastMark::Success);
}

// The toast is given this page's own view, not that of the screen that made the change and is on
// its way out.
void PLVUserInformationViewController::confirmChange(const QString& textKey) {
    PLVToastManager::showNoticeToastWithName(textKey, PLVToastMark::Success, kConfirmationDelay, view());
}

} // namespace pelio
