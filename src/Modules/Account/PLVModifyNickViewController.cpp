#include "Modules/Account/PLVModifyNickViewController.h"

#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Text.h"
#include "Modules/Account/AccountForms.h"
#include "Modules/Account/AccountNotifications.h"
#include "Modules/Account/PLVModifyNickRequest.h"
#include "Modules/Account/PLVUserInformationViewController.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/ScrollView.h"
#include "Platform/Ui/TextField.h"
#include "Shared/Theme/PLVAppThemeManager.h"
#include "Shared/Theme/PLVGlobalParameterDefine.h"
#include "Shared/Toast/PLVToastManager.h"
#include "Shared/Views/PLVCustomNavbarView.h"

namespace pelio {

namespace {

constexpr double kModuleLeft = 15;
// Leaves room above for the notice line, which must not cover the field.
constexpr double kBoxTop = 55;
constexpr double kBoxHeight = 44;
constexpr double kFieldInset = 10;
constexpr double kTipGap = 8;
constexpr double kTipHeight = 12;
// Enough to pull the content a little on the smallest screens.
constexpr double kMinimumContentHeight = 467;
constexpr double kContentShortening = 19;
constexpr double kDisabledAlpha = 0.3;

enum class NickReply { Changed, Refused, Unreadable };

NickReply readReply(const std::optional<QJsonObject>& reply) {
    if (!reply || !(*reply)["serverinfo"].isObject())
        return NickReply::Unreadable;
    if ((*reply)["serverinfo"]["_state"].toString() != "1" || !(*reply)["item"].isObject())
        return NickReply::Refused;

    const QJsonValue message = (*reply)["item"]["_message"];
    if (!message.isString())
        return NickReply::Unreadable;
    return message.toString() == PLVModifyNickRequest::kChangedMessage ? NickReply::Changed : NickReply::Refused;
}

// The record changes whether or not the screen is still there to see it, but only for the user who asked.
void adoptNickName(const QString& userId, const QString& nickName) {
    PLVUserManager& users = PLVUserManager::sharedInstance();
    if (users.userId() != userId)
        return;
    users.user().nickName = nickName;
    users.saveUserInfo();
    kModifyNickNameSuccess.post();
}

} // namespace

PLVModifyNickViewController::~PLVModifyNickViewController() {
    dismissAlertTip();
}

void PLVModifyNickViewController::viewDidLoad() {
    PLVUIViewController::viewDidLoad();
    setupInputViews();

    PLVCustomNavbarItem confirm{.itemTitleName = localized("StringCommonConfirmation"),
                                .itemTitleColor = themeColor("AppCommonThemeColor", 1),
                                .itemAction = [this] { confirmationAction(); }};
    m_titleview = view()->add<PLVCustomNavbarView>(localized("StringModifyNickTitle"),
                                                   PLVCustomNavbarItem::back([this] { backAction(); }), confirm);
    setConfirmationEnabled(false);
}

void PLVModifyNickViewController::setupInputViews() {
    const double width = view()->width();
    m_rootView = view()->add<ScrollView>(QRectF(0, kNavigationBarHeight, width, view()->height()));
    m_rootView->setBackgroundColor(themeColor("CommonViewBgColor", 1));
    m_rootView->setShowsScrollIndicator(false);
    const double height = m_rootView->height();
    m_rootView->setContentSize(
        {width, height < kMinimumContentHeight ? kMinimumContentHeight : height - kContentShortening});

    const QRectF boxFrame(kModuleLeft, kBoxTop, width - 2 * kModuleLeft, kBoxHeight);
    const QString nickName = PLVUserManager::sharedInstance().user().nickName;
    m_nickField = addInputBox(m_rootView, boxFrame,
                              nickName.isEmpty() ? localized("StringUserInformationNick") : nickName, kFieldInset);
    m_nickField->setName("nick.field");
    m_nickField->setFont(appFont(16));
    m_nickField->shouldChange = [](const TextChange&) {
        dismissAlertTip();
        return true;
    };
    m_nickField->shouldClear = [this] {
        dismissAlertTip();
        setConfirmationEnabled(false);
        return true;
    };
    connect(m_nickField, &TextInput::textEdited, this,
            [this](const QString& text) { responseTextFieldTextDidChange(text); });

    auto* tip =
        m_rootView->add<Label>(QRectF(kModuleLeft, boxFrame.bottom() + kTipGap, boxFrame.width(), kTipHeight),
                               localized("StringModifyNickTip"), appFont(12), themeColor("CommonTitleTextColor2", 1));
    tip->setMinimumScale(0.8);
}

void PLVModifyNickViewController::backAction() {
    back(true);
}

void PLVModifyNickViewController::responseTextFieldTextDidChange(const QString& text) {
    setConfirmationEnabled(!text.isEmpty());
}

void PLVModifyNickViewController::setConfirmationEnabled(bool enabled) {
    Button* confirm = m_titleview->rightButton();
    confirm->setTitleColor(withAlpha(confirm->titleColor(), enabled ? 1 : kDisabledAlpha));
    confirm->setEnabled(enabled);
}

void PLVModifyNickViewController::confirmationAction() {
    // What the server keeps of it, so that the name shown here is the one kept there.
    const QString nickName = withoutFormatCharacters(m_nickField->text()).trimmed();
    if (nickName.isEmpty())
        return showTextFieldError(this, m_nickField, localized("StringModifyNickInputError"));
    if (const int length = characterCount(nickName); length < kMinimumLength || length > kMaximumLength)
        return showTextFieldError(this, m_nickField, localized("StringModifyNickInputNumberError"));

    m_nickField->endEditing();
    PLVToastManager::showIndicatorToastWithName("StringToastLoading", view());

    const auto answered = [screen = QPointer(this), nickName,
                           userId = PLVUserManager::sharedInstance().userId()](PLVBaseRequest& request) {
        PLVToastManager::dismissToast();
        const NickReply outcome = readReply(request.responseBusinessObject());
        if (outcome == NickReply::Changed) {
            if (screen)
                PLVUserInformationViewController::returnFrom(*screen);
            adoptNickName(userId, nickName);
        } else if (outcome == NickReply::Refused && screen) {
            // A reply that cannot be read only takes the loading toast away.
            showAlertTip(screen, localized("StringModifyNickFail"));
        }
    };
    const auto failed = [screen = QPointer(this)](PLVBaseRequest&) {
        PLVToastManager::dismissToast();
        if (screen)
            PLVToastManager::showNotReachableErrorToastInView(screen->view());
    };
    std::make_shared<PLVModifyNickRequest>(nickName)->startWithCompletionBlockWithSuccess(processOwner(), answered,
                                                                                          failed);
}

} // namespace pelio
