#include "Modules/Account/PLVSetPasswordViewController.h"

#include "CommonLibs/User/PLVUserManager.h"
#include "Modules/Account/AccountForms.h"
#include "Modules/Account/AccountNotifications.h"
#include "Modules/Account/AccountRequests.h"
#include "Modules/Account/PLVUserInformationViewController.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/ScrollView.h"
#include "Platform/Ui/StyledText.h"
#include "Shared/Theme/PLVAppThemeManager.h"
#include "Shared/Theme/PLVGlobalParameterDefine.h"
#include "Shared/Toast/PLVToastManager.h"
#include "Shared/Views/PLVCustomNavbarView.h"

#include <cmath>

namespace pelio {

namespace {

constexpr double kMargin = 15;
// Leaves room for the notice line under the bar.
constexpr double kTop = 52;
constexpr double kBoxHeight = 44;
constexpr double kBoxGap = 10;
// On a screen this short the keyboard would cover the fields.
constexpr double kShortScreen = 481;
constexpr double kShortScreenOffset = 16;

struct Reply {
    QJsonObject body;
    QString state;
    QString message;
    bool hasMessage = false;
};

// Nothing when the reply has no "serverinfo".
std::optional<Reply> readReply(const PLVBaseRequest& request) {
    const std::optional<QJsonObject> body = request.responseBusinessObject();
    if (!body || !(*body)["serverinfo"].isObject())
        return std::nullopt;
    const QJsonObject info = (*body)["serverinfo"].toObject();
    return Reply{*body, info["_state"].toString(), info["_message"].toString(), info["_message"].isString()};
}

void showMessage(ViewController* screen, const QString& message) {
    if (screen && !message.isEmpty())
        showAlertTip(screen, message);
}

// Stores the new account and logs it in. Runs whether or not the screen is still there.
void adoptRegisteredUser(const Reply& reply, const QString& phone) {
    PLVUserManager& users = PLVUserManager::sharedInstance();
    const QJsonValue profile = reply.body["UserInfo"];
    if (profile.isObject()) {
        QVariantMap entries{{"userName", phone}, {"mobile", phone}, {"loginStyle", "0"}};
        for (const auto& [attribute, key] : {std::pair{"_gender", "gender"},
                                             {"_nickName", "nickName"},
                                             {"_session", "session"},
                                             {"_userId", "userId"}}) {
            if (profile[attribute].isString())
                entries[key] = profile[attribute].toString();
        }
        users.saveUserInfoWithDict(entries);
    }
    users.setLoginStyle(PLVUserLoginStyle::Account);
    users.updateLoginStatus(true);
    // Without the account in the reply, the server is asked for it.
    if (!profile.isObject())
        users.updateUserInfo();
}

} // namespace

PLVSetPasswordViewController::PLVSetPasswordViewController(PLVSetPasswordViewControllerMode mode,
                                                           const QString& phoneNumber, const QString& securityCode)
    : m_mode(mode), m_phoneNumber(phoneNumber), m_securityCode(securityCode) {}

void PLVSetPasswordViewController::loadView() {
    PLVUIViewController::loadView();
    setupInputViews();
    setupNavbar();
}

void PLVSetPasswordViewController::setupInputViews() {
    const double width = screenWidth();
    m_rootView = view()->add<ScrollView>(QRectF(0, kNavigationBarHeight, width, screenHeight() - kNavigationBarHeight));
    m_rootView->setBackgroundColor(themeColor("CommonViewBgColor", 1));
    m_rootView->setShowsScrollIndicator(false);

    const bool isRegister = m_mode == PLVSetPasswordViewControllerMode::Register;
    const bool byOldPassword = m_mode == PLVSetPasswordViewControllerMode::ModifyPasswordByOldPwd;
    double top = kTop;
    const auto addPasswordBox = [&](const char* placeholderKey, const QString& name) {
        TextField* field =
            addInputBox(m_rootView, QRectF(kMargin, top, width - 2 * kMargin, kBoxHeight), localized(placeholderKey));
        field->setName(name);
        field->setSecure(true);
        field->setKeyboardType(KeyboardType::Ascii);
        top += kBoxHeight + kBoxGap;
        return field;
    };
    if (byOldPassword)
        m_oldPasswordField = addPasswordBox("StringUerInputOldPasswrod", "password.old");
    m_passwordField =
        addPasswordBox(isRegister ? "StringUerInputPasswrod" : "StringUerInputNewPasswrod", "password.new");
    m_confirmPasswordField = addPasswordBox(
        isRegister ? "StringUerInputPasswrodSecond" : "StringUerInputNewPasswrodSecond", "password.repeat");

    const QString tip = localized("StringUerInputPasswrodTip");
    const QSizeF tipSize = textSize(tip, appFont(12));
    auto* tipLabel = m_rootView->add<Label>(QRectF(kMargin, m_confirmPasswordField->bottom() + hairline() + 8,
                                                   width - 2 * kMargin, std::ceil(tipSize.height())),
                                            tip, appFont(12), themeColor("CommonTitleTextColor2", 1));
    m_rootView->setContentSize({width, std::max(tipLabel->bottom(), m_rootView->height() - 19)});

    for (TextField* field : {m_oldPasswordField, m_passwordField, m_confirmPasswordField}) {
        if (!field)
            continue;
        connect(field, &TextInput::textEdited, this, [this] { updateRightButton(); });
        field->shouldChange = [](const TextChange&) {
            dismissAlertTip();
            return true;
        };
        field->shouldClear = [this] {
            dismissAlertTip();
            m_titleview->setRightItemEnabled(false);
            return true;
        };
        field->shouldBeginEditing = [this, field] { return beginEditing(field); };
    }
}

void PLVSetPasswordViewController::setupNavbar() {
    const bool isRegister = m_mode == PLVSetPasswordViewControllerMode::Register;
    m_titleview = view()->add<PLVCustomNavbarView>(
        localized(isRegister ? "StringUerSetPassword" : "StringModifyPasswrod"),
        PLVCustomNavbarItem::back([this] { back(true); }),
        PLVCustomNavbarItem{
            .itemTitleName = localized(isRegister ? "StringUerFinishRegister" : "StringCommonConfirmation"),
            .itemTitleColor = themeColor("AppCommonThemeColor", 1),
            .itemAction = [this, isRegister] { isRegister ? finishRegisterAction() : confirmationAction(); }});
    m_titleview->setRightItemEnabled(false);
}

void PLVSetPasswordViewController::updateRightButton() {
    bool isFilled = !m_passwordField->text().isEmpty() && !m_confirmPasswordField->text().isEmpty();
    if (m_oldPasswordField)
        isFilled = isFilled && !m_oldPasswordField->text().isEmpty();
    m_titleview->setRightItemEnabled(isFilled);
}

bool PLVSetPasswordViewController::checkPassword(TextField* field) {
    const QString problem = passwordProblem(field->text());
    if (!problem.isEmpty())
        showTextFieldError(this, field, localized(problem));
    return problem.isEmpty();
}

bool PLVSetPasswordViewController::beginEditing(TextField* field) {
    if (screenHeight() < kShortScreen)
        m_rootView->setContentOffset({0, kShortScreenOffset});
    dismissAlertTip();
    // A mistake in the field above shows as soon as the reader moves on.
    if (field == m_confirmPasswordField)
        checkPassword(m_passwordField);
    else if (field == m_passwordField && m_oldPasswordField)
        checkPassword(m_oldPasswordField);
    return true;
}

void PLVSetPasswordViewController::finishRegisterAction() {
    if (!checkPassword(m_passwordField) || !checkPassword(m_confirmPasswordField))
        return;
    if (m_passwordField->text() != m_confirmPasswordField->text()) {
        showTextFieldError(this, m_confirmPasswordField, localized("StringReginsterPasswordError"));
        return;
    }

    PLVToastManager::showIndicatorToastWithName("StringToastLoading", view());
    const auto request = std::make_shared<PLVSendPasswordRequest>(
        m_phoneNumber, m_securityCode, m_passwordField->text(), PLVSendPasswordRequestMode::Register);
    // The new account is kept even when the reader has left this screen meanwhile.
    request->startWithCompletionBlockWithSuccess(
        processOwner(),
        [screen = QPointer(this), phone = m_phoneNumber](PLVBaseRequest& answered) {
            PLVToastManager::dismissToast();
            const std::optional<Reply> reply = readReply(answered);
            if (!reply)
                return;
            if (reply->state == "200") {
                adoptRegisteredUser(*reply, phone);
                kUpdateUserinfo.post();
                // The login screen beneath hands its result on and closes the whole flow, if still there.
                kUserDidRegister.post();
                if (screen && screen->navigationController())
                    screen->navigationController()->dismiss(true);
            } else if (reply->state == "204") {
                showMessage(screen, localized("StringSecurityCodeInvalidError"));
            } else if (screen && reply->hasMessage) {
                // The server's words as they are, even an empty line.
                showAlertTip(screen, reply->message);
            }
        },
        [screen = QPointer(this)](PLVBaseRequest&) {
            if (screen)
                PLVToastManager::showNotReachableErrorToastInView(screen->view());
        });
}

void PLVSetPasswordViewController::confirmationAction() {
    const QString password = m_passwordField->text();
    if (m_oldPasswordField && !checkPassword(m_oldPasswordField))
        return;
    if (!checkPassword(m_passwordField) || !checkPassword(m_confirmPasswordField))
        return;
    if (password != m_confirmPasswordField->text()) {
        showTextFieldError(this, m_confirmPasswordField, localized("StringReginsterPasswordError"));
        return;
    }
    if (m_oldPasswordField && m_oldPasswordField->text() == password) {
        showTextFieldError(this, m_passwordField, localized("StringReginsterPasswordSameError"));
        return;
    }

    PLVToastManager::showIndicatorToastWithName("StringToastLoading", view());
    const auto request = m_oldPasswordField
                             ? std::make_shared<PLVSendPasswordRequest>(m_oldPasswordField->text(), password)
                             : std::make_shared<PLVSendPasswordRequest>(m_phoneNumber, m_securityCode, password,
                                                                        PLVSendPasswordRequestMode::ForgotPassword);
    request->startWithCompletionBlockWithSuccess(
        processOwner(),
        [screen = QPointer(this), mode = m_mode](PLVBaseRequest& answered) {
            PLVToastManager::dismissToast();
            const std::optional<Reply> reply = readReply(answered);
            if (!reply)
                return;

            bool succeeded = reply->state == "200";
            if (reply->state == "1" && reply->body["item"].isObject()) {
                const QString code = reply->body["item"]["_code"].toString();
                if (code != "100")
                    return showMessage(
                        screen, localized(code == "90" ? "StringOldPasswordError" : "StringModifyPasswordError"));
                succeeded = true;
            }
            if (!succeeded)
                return showMessage(screen, reply->state == "206" ? localized("StringSecurityCodeInvalidError")
                                                                 : reply->message);

            if (mode == PLVSetPasswordViewControllerMode::ForgotPassword) {
                if (NavigationController* navigation = screen ? screen->navigationController() : nullptr)
                    navigation->popToRootViewController(true);
                kForgotPasswordSuccess.post();
            } else if (screen) {
                // A change opened from the account page goes back to it; opened elsewhere, the screen stays.
                PLVUserInformationViewController::returnFrom(*screen);
            }
            // A reset is a change of password too, for whoever follows changes.
            kModifyPasswordSuccess.post();
        },
        [screen = QPointer(this)](PLVBaseRequest&) {
            if (screen)
                PLVToastManager::showNotReachableErrorToastInView(screen->view());
        });
}

} // namespace pelio
