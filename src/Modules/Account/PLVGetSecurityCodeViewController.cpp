/*
 * Shows a phone number box and a code box, asks the server to text a code, checks the typed code
 * and then pushes the password screen. The mode, read through one traits table, picks the texts,
 * the request kind and the screen that follows; changing the password of the logged-in user has no
 * number box and takes the number from that account. Asking for a code starts a countdown that
 * locks the code button, and a refusal, a network failure, a newly typed number or the last tick
 * unlocks it. The input views are built before the bar, so the bar's pointer is still null while
 * they are set up.
 */
#include "Modules/Account/PLVGetSecurityCodeViewController.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/PLVCommonUtil.h"
#include "Modules/Account/AccountForms.h"
#include "Modules/Account/AccountRequests.h"
#include "Modules/Account/PLVSetPasswordViewController.h"
#include "Modules/WebPage/PLVPublicWebViewController.h"
#include "Platform/System/Resources.h"
#include "Platform/System/UserDefaults.h"
#include "Platform/Ui/AlertView.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/ScrollView.h"
#include "Platform/Ui/StyledText.h"
#include "Shared/Pop/PLVPopSpringButton.h"
#include "Shared/Theme/PLVAppThemeManager.h"
#include "Shared/Theme/PLVGlobalParameterDefine.h"
#include "Shared/Toast/PLVToastManager.h"
#include "Shared/Views/PLVCustomNavbarView.h"

#include <cmath>
#include <optional>

namespace pelio {

namespace {

constexpr double kMargin = 15;
// Leaves room for the notice line under the bar.
constexpr double kTop = 52;
constexpr double kBoxHeight = 44;
constexpr double kCodeButtonWidth = 90;
constexpr int kCountdownSeconds = 60;
constexpr Duration kAlreadyRegisteredDelay = 500ms;

// What differs between the modes, kept in one row each. The two request fields matter most:
// codeMode goes to the server with both requests, nextMode decides what the password screen does
// with the checked code.
struct ModeTraits {
    const char* titleKey;
    const char* placeholderKey;
    const char* timingKey;
    PLVGetSecurityCodeRequestMode codeMode;
    PLVSetPasswordViewControllerMode nextMode;
};

// ModifyPassword and ForgotPassword ask for the same kind of code and part only at nextMode.
// ModifyPassword has an empty placeholder because that mode builds no number box.
ModeTraits traitsOf(PLVGetSecurityCodeViewControllerMode mode) {
    switch (mode) {
    case PLVGetSecurityCodeViewControllerMode::Register:
        return {"StringUserRegisterTitle", "StringUerPhoneNumber", "register_timing",
                PLVGetSecurityCodeRequestMode::Register, PLVSetPasswordViewControllerMode::Register};
    case PLVGetSecurityCodeViewControllerMode::ModifyPassword:
        return {"StringUerResetPassword", "", "modify_timing", PLVGetSecurityCodeRequestMode::ForgotPassword,
                PLVSetPasswordViewControllerMode::ModifyPasswordByPhone};
    // Leaves the switch for the return below it, so a value outside the enum also gets the
    // ForgotPassword row and the function always returns something.
    case PLVGetSecurityCodeViewControllerMode::ForgotPassword:
        break;
    }
    return {"StringUerFindPassword", "StringUerRegisterPhoneNumber", "forgotPasswrod_timing",
            PLVGetSecurityCodeRequestMode::ForgotPassword, PLVSetPasswordViewControllerMode::ForgotPassword};
}

// Rounded up to whole units, since a frame a fraction too narrow could cut the last letter: a text
// 61.2 wide gets 62.
QSizeF smallTextSize(const QString& text) {
    const QSizeF size = textSize(text, appFont(12));
    return {std::ceil(size.width()), std::ceil(size.height())};
}

// The middle four digits are hidden; a short number is shown as it is.
QString maskedNumber(QString number) {
    // With 3 shown in front and 4 hidden, "12345678901" becomes "123****8901". Seven characters
    // are the least that get masked, and "1234567" becomes "123****"; six or fewer pass unchanged,
    // an empty number among them.
    constexpr int kHiddenFrom = 3;
    constexpr int kHidden = 4;
    if (number.size() >= kHiddenFrom + kHidden)
        number.replace(kHiddenFrom, kHidden, QString(kHidden, u'*'));
    return number;
}

// The button is exactly as large as its title, so callers can place text beside it or centre it by
// measuring the same title with smallTextSize.
PLVPopSpringButton* addLink(View* parent, const QString& title, QPointF origin) {
    auto* link = parent->add<PLVPopSpringButton>(QRectF(origin, smallTextSize(title)));
    link->setFont(appFont(12));
    link->setTitle(title);
    link->setTitleColor(themeColor("AppCommonThemeColor", 1));
    return link;
}

struct ServerInfo {
    QString state;
    std::optional<QString> message;
};

// The reply's state, and its message when there is one; nothing without a state.
std::optional<ServerInfo> serverInfo(const QJsonObject& reply) {
    // Indexing a QJsonValue that is not an object gives an undefined value, so a reply without
    // "serverinfo" falls out at the state test below. The state has to be a JSON string: a bare
    // number 200 counts as no state.
    const QJsonValue info = reply["serverinfo"];
    if (!info["_state"].isString())
        return std::nullopt;
    ServerInfo read{info["_state"].toString(), std::nullopt};
    if (info["_message"].isString())
        read.message = info["_message"].toString();
    return read;
}

} // namespace

PLVGetSecurityCodeViewController::PLVGetSecurityCodeViewController(PLVGetSecurityCodeViewControllerMode mode)
    : m_mode(mode), m_securityCodeTiming(kCountdownSeconds) {}

// The order matters: the field callbacks set up first use m_titleview, which setupNavbar fills.
// They run on user input only, so nothing in setupInputViews may call updateNextButton directly.
void PLVGetSecurityCodeViewController::loadView() {
    PLVUIViewController::loadView();
    setupInputViews();
    setupNavbar();
}

void PLVGetSecurityCodeViewController::setupInputViews() {
    const double width = screenWidth();
    auto* content =
        view()->add<ScrollView>(QRectF(0, kNavigationBarHeight, width, screenHeight() - kNavigationBarHeight));
    content->setBackgroundColor(themeColor("CommonViewBgColor", 1));
    content->setShowsScrollIndicator(false);

    double codeTop = kTop;
    if (m_mode == PLVGetSecurityCodeViewControllerMode::ModifyPassword) {
        // Every '?' in the localized tip is replaced by the masked number, so a translation must
        // keep one as the placeholder and cannot use it as punctuation.
        const QString tip = localized("StringModifyPasswrodTip")
                                .replace('?', maskedNumber(PLVUserManager::sharedInstance().user().mobile));
        // As wide as its text, and no wider than the row, so that a long translation shrinks rather than runs off.
        const QSizeF size = smallTextSize(tip);
        auto* tipLabel =
            content->add<Label>(QRectF(kMargin, kTop, std::min(size.width(), width - 2 * kMargin), size.height()), tip,
                                appFont(12), themeColor("CommonTitleTextColor2", 1), Qt::AlignHCenter);
        tipLabel->setMinimumScale(0.8);
        tipLabel->setName("code.maskedNumber");
        codeTop = tipLabel->bottom() + 8;
    } else {
        // Only this branch creates the number box. Elsewhere a null m_phoneNumberField is the sign
        // that the account's own number is used, so each use has to test it first.
        m_phoneNumberField = addInputBox(content, QRectF(kMargin, kTop, width - 2 * kMargin, kBoxHeight),
                                         localized(traitsOf(m_mode).placeholderKey));
        m_phoneNumberField->setName("code.phone");
        m_phoneNumberField->setKeyboardType(KeyboardType::Phone);
        codeTop = kTop + kBoxHeight + 10;
    }

    const QRectF codeBox(kMargin, codeTop, width - 2 * kMargin, kBoxHeight);
    m_securityCodeField = addInputBox(content, codeBox, localized("StringUerSecurityCode"), 14 + kCodeButtonWidth);
    m_securityCodeField->setName("code.code");
    m_securityCodeField->setKeyboardType(KeyboardType::Number);

    // The button lies inside the code box, 5 from its right, top and bottom edges, which makes it
    // 90 wide and 34 high in a row of 44.
    m_getSecurityCodeButton = content->add<PLVPopSpringButton>(
        QRectF(codeBox.right() - 5 - kCodeButtonWidth, codeBox.y() + 5, kCodeButtonWidth, kBoxHeight - 10));
    m_getSecurityCodeButton->setName("code.get");
    m_getSecurityCodeButton->setCornerRadius(3);
    m_getSecurityCodeButton->setFont(appFont(12));
    // Disabled means counting down here, and the seconds must stay readable;
    // updateSecurityCodeButtonEnabled paints both looks itself.
    m_getSecurityCodeButton->setDimsWhenDisabled(false);
    m_getSecurityCodeButton->onClick([this] { getSecurityCodeAction(); });
    // Gives the button its first title and colours, which it has not had until now, and sets the
    // count to its full length.
    updateSecurityCodeButtonEnabled(true, TextStyle::GetSecurity);

    double bottom = codeBox.bottom();
    if (m_mode == PLVGetSecurityCodeViewControllerMode::ModifyPassword) {
        const QString title = localized("StringModifyPasswrodStyleTip");
        // Centred by measuring the title beforehand, as addLink takes a left edge: a title 100
        // wide on a page of 320 starts at 110.
        auto* link = addLink(content, title, {(width - smallTextSize(title).width()) / 2, codeBox.bottom() + 35});
        link->setName("code.byOldPassword");
        link->onClick([this] {
            navigationController()->pushViewController(
                new PLVSetPasswordViewController(PLVSetPasswordViewControllerMode::ModifyPasswordByOldPwd));
        });
    } else if (m_mode == PLVGetSecurityCodeViewControllerMode::Register) {
        // The agreement row reaches below the code box, so its bottom replaces the box's as the
        // lowest point of the content.
        setupAgreement(content, codeBox.bottom());
        bottom = m_agreementSelectButton->bottom();
    }
    // The content is at least 19 shorter than the scroll view, and grows past that only when the
    // controls reach further down.
    content->setContentSize({width, std::max(bottom, content->height() - 20 + 1)});

    for (TextField* field : {m_phoneNumberField, m_securityCodeField}) {
        if (!field)
            continue;
        connect(field, &TextInput::textEdited, this, [this] { updateNextButton(); });
        // Runs before the edit and lets it through by returning true. The countdown ends only if
        // the number box gets something other than blanks while the button is locked; a deletion,
        // whose replacement is empty, leaves it running.
        field->shouldChange = [this, field](const TextChange& change) {
            dismissAlertTip();
            // A new number needs a new code.
            if (field == m_phoneNumberField && !m_getSecurityCodeButton->isEnabled() &&
                !change.replacement.trimmed().isEmpty())
                updateSecurityCodeButtonEnabled(true, TextStyle::GetSecurity);
            return true;
        };
        // With either field about to be empty the form cannot be complete, so Next is switched off
        // at once without reading the texts.
        field->shouldClear = [this] {
            dismissAlertTip();
            m_titleview->setRightItemEnabled(false);
            return true;
        };
    }
}

void PLVGetSecurityCodeViewController::setupAgreement(View* content, double top) {
    m_agreementSelectButton = content->add<PLVPopSpringButton>(QRectF(kMargin, top + 15, 22, 22));
    m_agreementSelectButton->setName("code.agreement");
    // Must match the initial value of m_agreementSelectStatue, which is true; from then on
    // agreementSelectAction changes picture and flag together.
    m_agreementSelectButton->setBackgroundImage(picture("more_user_agreement_select"));
    m_agreementSelectButton->onClick([this] { agreementSelectAction(); });

    const QString text = localized("StringUerAgreementTip");
    auto* label =
        content->add<Label>(QRectF(QPointF(m_agreementSelectButton->right() + 10, top + 20), smallTextSize(text)), text,
                            appFont(12), themeColor("CommonTitleTextColor1", 1));
    auto* link = addLink(content, localized("StringUerAgreementContent"), {label->right(), label->y()});
    link->setName("code.agreementPage");
    // The agreement is a web page, so without a network the user gets the notice in place of an
    // empty page.
    link->onClick([this] {
        if (!PLVNetWorkManager::isReachable())
            return PLVToastManager::showNotReachableErrorToastInView(view());
        navigationController()->pushViewController(new PLVPublicWebViewController(
            localized("StringUerAgreementTitle"), PLVAppInfoManager::sharedInstance().userRegisterAgreementHost()));
    });
}

void PLVGetSecurityCodeViewController::setupNavbar() {
    m_titleview = view()->add<PLVCustomNavbarView>(
        localized(traitsOf(m_mode).titleKey), PLVCustomNavbarItem::back([this] { back(true); }),
        PLVCustomNavbarItem{.itemTitleName = localized("StringNextStep"),
                            .itemTitleColor = themeColor("AppCommonThemeColor", 1),
                            .itemAction = [this] { nextStepAction(); }});
    // Both text boxes start empty, so Next stays off until updateNextButton sees enough input.
    m_titleview->setRightItemEnabled(false);
}

// The one source of the number for both requests. Typed numbers lose their outer blanks here,
// while the account's number is returned as stored.
QString PLVGetSecurityCodeViewController::phoneNumber() const {
    if (!m_phoneNumberField)
        return PLVUserManager::sharedInstance().user().mobile;
    return m_phoneNumberField->text().trimmed();
}

// Only looks for emptiness, untrimmed, so a code made of blanks enables Next and is turned down in
// nextStepAction. In ForgotPassword no agreement box exists, and the flag keeps its initial true
// and never blocks.
void PLVGetSecurityCodeViewController::updateNextButton() {
    const bool hasCode = !m_securityCodeField->text().isEmpty();
    if (!m_phoneNumberField)
        return m_titleview->setRightItemEnabled(hasCode);
    m_titleview->setRightItemEnabled(hasCode && !m_phoneNumberField->text().isEmpty() && m_agreementSelectStatue);
}

void PLVGetSecurityCodeViewController::agreementSelectAction() {
    m_agreementSelectStatue = !m_agreementSelectStatue;
    m_agreementSelectButton->setBackgroundImage(
        picture(m_agreementSelectStatue ? "more_user_agreement_select" : "more_user_agreement_unselect"));
    updateNextButton();
}

void PLVGetSecurityCodeViewController::getSecurityCodeAction() {
    const QString phone = phoneNumber();
    // Also covers an account without a valid number. As no number box exists in that mode, the
    // error is attached to the code box instead.
    if (!PLVCommonUtil::isTelNumber(phone)) {
        showTextFieldError(this, m_phoneNumberField ? m_phoneNumberField : m_securityCodeField,
                           localized("StringUserPhoneNumberError"));
        return;
    }

    const ModeTraits traits = traitsOf(m_mode);
    UserDefaults::setValue(traits.timingKey, Clock::secondsSinceEpoch());
    // The button is locked when the request goes out, not when the answer comes, so a second tap
    // cannot ask for another code meanwhile. The style has no effect when disabling.
    updateSecurityCodeButtonEnabled(false, TextStyle::ResendSecurity);
    m_securityCodeField->beginEditing();

    const auto request = std::make_shared<PLVGetSecurityCodeRequest>(phone, traits.codeMode);
    request->startWithCompletionBlockWithSuccess(
        this,
        [this](PLVBaseRequest& answered) {
            if (const auto reply = answered.responseBusinessObject())
                handleGetSecurityCodeResponse(*reply);
        },
        [this](PLVBaseRequest&) {
            // No code can be on its way, so the wait is dropped and the user may try again at
            // once.
            updateSecurityCodeButtonEnabled(true, TextStyle::GetSecurity);
            PLVToastManager::showNotReachableErrorToastInView(view());
        });
}

// A 200 returns early and leaves the countdown running; every other state that comes with a
// message shows a notice and unlocks the button. A reply without state or message changes nothing,
// so the countdown runs to its end.
void PLVGetSecurityCodeViewController::handleGetSecurityCodeResponse(const QJsonObject& reply) {
    // A send reply is read only when it says what became of the code in words too.
    const auto info = serverInfo(reply);
    if (!info || !info->message)
        return;
    const QString& state = info->state;
    const QString& message = *info->message;
    if (state == "200") {
        // Never set back, so from the first success on the unlocked button offers to send again
        // rather than to get a code.
        m_getSecurityCodeSuccess = true;
        return;
    }

    // The same 305 means opposite things by mode: when registering, the number already has an
    // account; otherwise no account has it.
    if (state == "207") {
        (new AlertView(localized("StringRegisterTooManyTimesTitle"), localized("StringRegisterTooManyTimes"),
                       localized("StringCommonConfirmation")))
            ->show();
    } else if (state == "305" && m_mode == PLVGetSecurityCodeViewControllerMode::Register) {
        showAlreadyRegistered();
    } else if (state == "305") {
        showAlertTip(this, localized("StringNoPhoneError"));
    } else {
        showAlertTip(this, message);
    }
    updateSecurityCodeButtonEnabled(true, TextStyle::GetSecurity);
}

void PLVGetSecurityCodeViewController::showAlreadyRegistered() {
    view()->endEditing();
    // The keyboard is sent away first and the alert follows half a second later.
    after(kAlreadyRegisteredDelay, this, [this] {
        auto* alert = new AlertView(localized("StringUserLoginTitle"), localized("StringUserLogin"),
                                    localized("StringMoreTabLogin"), {localized("StringUerFindPassword")});
        // Index 0 is the login button and goes back to the page before this one; any other index
        // opens a fresh screen for finding the password.
        alert->onClicked(this, [this](int index) {
            if (index == 0)
                return back(true);
            navigationController()->pushViewController(
                new PLVGetSecurityCodeViewController(PLVGetSecurityCodeViewControllerMode::ForgotPassword));
        });
        showAlertView(alert);
    });
}

void PLVGetSecurityCodeViewController::nextStepAction() {
    const QString code = m_securityCodeField->text().trimmed();
    const QString phone = phoneNumber();
    // A typed number is checked again, since it may have been edited after the code was asked for.
    // The number is judged before the code, so with both wrong only the number is reported.
    if (m_phoneNumberField && !PLVCommonUtil::isTelNumber(phone)) {
        showTextFieldError(this, m_phoneNumberField, localized("StringUserPhoneNumberError"));
        return;
    }
    if (code.isEmpty()) {
        showTextFieldError(this, m_securityCodeField, localized("StringUerSecurityCode"));
        return;
    }

    PLVToastManager::showIndicatorToastWithName("StringToastLoading", view());
    // The cast carries the numeric value over, so both request enums must number their modes
    // alike; a mode added to one needs the same value in the other.
    const auto request = std::make_shared<PLVCheckSecurityCodeRequest>(
        phone, code, static_cast<PLVCheckSecurityCodeRequestMode>(traitsOf(m_mode).codeMode));
    // Number and code are captured by value: the password screen must get the pair the server
    // checked, even if the boxes are edited while the request runs.
    request->startWithCompletionBlockWithSuccess(
        this,
        [this, phone, code](PLVBaseRequest& answered) {
            // Dismissed before the reply is read, so the loading notice also goes away when the
            // reply turns out to have no usable content.
            PLVToastManager::dismissToast();
            if (const auto reply = answered.responseBusinessObject())
                handleCheckSecurityCodeResponse(*reply, phone, code);
        },
        [this](PLVBaseRequest&) { PLVToastManager::showNotReachableErrorToastInView(view()); });
}

void PLVGetSecurityCodeViewController::handleCheckSecurityCodeResponse(const QJsonObject& reply, const QString& phone,
                                                                       const QString& code) {
    // The server's own words are never shown for a check, so its state alone decides.
    const auto info = serverInfo(reply);
    if (!info)
        return;
    const QString& state = info->state;
    if (state == "200") {
        navigationController()->pushViewController(
            new PLVSetPasswordViewController(traitsOf(m_mode).nextMode, phone, code));
        return;
    }
    // 204 and 206 have texts of their own, and any other state, such as 500, gets the general code
    // error. The page stays open with its input for another try.
    showAlertTip(this, localized(state == "204"   ? "StringSecurityCodeInvalidError"
                                 : state == "206" ? "StringSecurityCodeTooManyError"
                                                  : "StringSecurityCodeError"));
}

void PLVGetSecurityCodeViewController::updateSecurityCodeButtonEnabled(bool enabled, TextStyle style) {
    if (enabled) {
        // Stopping the timer and refilling the count belong together: the next countdown then
        // starts at 60, wherever this one ended. Calling this on an unlocked button only repaints
        // it.
        m_timingTimer.cancel();
        m_securityCodeTiming = kCountdownSeconds;
        m_getSecurityCodeButton->setTitleColor(Qt::white);
        m_getSecurityCodeButton->setBackgroundColor(themeColor("AppCommonThemeColor", 1));
        m_getSecurityCodeButton->setBorder(0, Qt::transparent);
        m_getSecurityCodeButton->setTitle(localized(style == TextStyle::ResendSecurity || m_getSecurityCodeSuccess
                                                        ? "StringModifyPasswrodSendSecond"
                                                        : "StringUerGetSecurityCode"));
        m_getSecurityCodeButton->setEnabled(true);
        return;
    }

    m_getSecurityCodeButton->setTitleColor(themeColor("CommonTitleTextColor2", 1));
    m_getSecurityCodeButton->setBackgroundColor(themeColor("CommonViewBgColor", 1));
    m_getSecurityCodeButton->setBorder(hairline(), themeColor("UserSecurityCodeButtonColor", 1));
    m_getSecurityCodeButton->setEnabled(false);
    // Shown before the timer starts, as its first tick comes a second later; without this the old
    // title would stand for that second.
    showCountdown();
    if (!m_timingTimer.isActive())
        m_timingTimer = every(1s, this, [this] { countdownTick(); });
}

void PLVGetSecurityCodeViewController::showCountdown() {
    // The seconds stand directly before the localized words, so any space between them has to come
    // from the translation.
    m_getSecurityCodeButton->setTitle(
        QString("%1%2").arg(m_securityCodeTiming).arg(localized("StringRegisterSecurityCodeTiming")));
}

void PLVGetSecurityCodeViewController::countdownTick() {
    // Starting from 60, the first tick shows 59, the 59th shows 1, and the 60th unlocks the
    // button, so 0 is never displayed.
    if (--m_securityCodeTiming <= 0)
        return updateSecurityCodeButtonEnabled(true, TextStyle::ResendSecurity);
    showCountdown();
}

} // namespace pelio
