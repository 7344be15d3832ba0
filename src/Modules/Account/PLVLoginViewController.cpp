/*
 * Builds the login page, starts account and social logins, and closes itself when one succeeds.
 * The login calls return no result here: the outcome arrives through notifications observed at the
 * end of loadView, which either close the page or show the error. A social login takes a longer
 * way, through the other program, its authorisation notice and the user info, before it reaches
 * the same user manager. Whoever opened the page is told through m_closure: failed attempts may be
 * reported repeatedly, while the final answer empties the closure so that it is given once.
 */
#include "Modules/Account/PLVLoginViewController.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/PLVCommonUtil.h"
#include "CommonLibs/Utilities/PLVCommonUtility.h"
#include "Handlers/BookMark/PLVBookMarkSyncManager.h"
#include "Handlers/Social/Social.h"
#include "Modules/Account/AccountForms.h"
#include "Modules/Account/AccountNotifications.h"
#include "Modules/Account/PLVGetSecurityCodeViewController.h"
#include "Platform/System/Queues.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/ScrollView.h"
#include "Platform/Ui/Spinner.h"
#include "Platform/Ui/StyledText.h"
#include "Shared/Navigator.h"
#include "Shared/Pop/PLVPopSpringButton.h"
#include "Shared/Theme/PLVAppThemeManager.h"
#include "Shared/Theme/PLVGlobalParameterDefine.h"
#include "Shared/Toast/PLVToastManager.h"
#include "Shared/Views/PLVCustomNavbarView.h"

#include <cmath>

namespace pelio {

namespace {

constexpr double kMargin = 15;
// Leaves room for the notice line under the bar, which would otherwise lie over the top of the box.
constexpr double kBoxTop = 52;
// Added below the content when the social buttons come near the bottom of the screen.
constexpr double kContentFoot = 35.5;
// The scroll view reaches below the screen by the bar's height; its content ends a little above its own foot.
constexpr double kContentShortfall = 19;
constexpr double kRowHeight = 44;
constexpr double kFieldLeft = 10;
constexpr double kEyeSize = 22;
constexpr double kSocialSize = 50;
constexpr double kSocialGap = 30;
constexpr double kFrontZ = 200;
constexpr double kDisabledAlpha = 0.2;
// Screens no taller than this have less room between the parts.
constexpr double kSmallScreenHeight = 480;
constexpr Duration kFlipStep = 200ms;
constexpr Duration kForgotPasswordToastDelay = 600ms;

// Returns the key of a text, which the caller localizes. 103 and 104 share one message, and a
// status not listed, such as 500, gets the general "StringLoginError".
QString messageKeyForStatus(int status) {
    switch (status) {
    case 101:
        return "StringLoginErrorCode101";
    case 103:
    case 104:
        return "StringLoginErrorCode103";
    case 204:
        return "StringLoginErrorCode204";
    case 205:
        return "StringLoginErrorCode205";
    case 206:
        return "StringLoginErrorCode206";
    case 212:
        return "StringLoginErrorCode212";
    default:
        return "StringLoginError";
    }
}

// Sized to its title, rounded up to whole units. A caller that wants it flush right passes any x
// and moves it afterwards with setRight.
PLVPopSpringButton* addTextButton(View* parent, const QString& title, QPointF origin) {
    const QFont font = appFont(12);
    const QSizeF size = textSize(title, font);
    auto* button =
        parent->add<PLVPopSpringButton>(QRectF(origin, QSizeF(std::ceil(size.width()), std::ceil(size.height()))));
    button->setFont(font);
    button->setTitle(title);
    button->setTitleColor(themeColor("CommonTitleTextColor1", 1));
    return button;
}

// Builds the resource name from style and state: QQ while busy gives "more_login_QQ_loading_logo",
// WeChat at rest "more_login_weixin_logo". Every style other than Weibo and QQ gets the WeChat
// name.
QString socialPicture(PLVUserLoginStyle style, bool busy) {
    const char* name = style == PLVUserLoginStyle::Weibo ? "sina" : style == PLVUserLoginStyle::QQ ? "QQ" : "weixin";
    return QString("more_login_%1%2_logo").arg(name, busy ? "_loading" : "");
}

// The name tells what a tap will do, not what is shown: a hidden password at rest gives
// "more_login_showpwd_icon", a visible one while busy "more_logining_hidenpwd_icon".
QString eyePicture(bool showsPassword, bool busy) {
    return QString("more_login%1_%2_icon").arg(busy ? "ing" : "", showsPassword ? "hidenpwd" : "showpwd");
}

} // namespace

// Whoever waits behind the screen hears of it even when something else has closed it.
PLVLoginViewController::~PLVLoginViewController() {
    // Does nothing if an answer was already given, because each final answer empties m_closure.
    // The call is queued under the process owner instead of this object, which will be gone by the
    // time it runs.
    if (auto closure = std::exchange(m_closure, {}))
        onMain(processOwner(), [closure] { closure(PLVLoginResult::Closed); });
}

void PLVLoginViewController::loadView() {
    PLVUIViewController::loadView();
    const double width = screenWidth();

    m_rootView = view()->add<ScrollView>(QRectF(0, kNavigationBarHeight, width, view()->height()));
    m_rootView->setBackgroundColor(themeColor("CommonViewBgColor", 1));
    m_rootView->setShowsScrollIndicator(false);
    connect(m_rootView, &ScrollView::willBeginDragging, this, [this] { view()->endEditing(); });

    // A tap on empty space puts the keyboard away.
    auto* background = m_rootView->add<Button>(QRectF(0, -kStatusBarHeight, width, m_rootView->height()));
    // It is added before the controls and so lies beneath them, and it must not react visibly,
    // since to the user it is plain page.
    background->setDimsWhenHighlighted(false);
    background->onClick([this] { view()->endEditing(); });

    // buildLinks places its buttons below m_loginButton, so the input box has to come first.
    // Notifications are observed last, when every control their handlers touch exists.
    buildInputBox(m_rootView);
    buildLinks(m_rootView);

    view()->add<PLVCustomNavbarView>(
        localized("StringMoreTabLogin"),
        PLVCustomNavbarItem{.itemImageName = "more_login_icon_back", .itemAction = [this] { backAction(); }});
    observeNotifications();
}

void PLVLoginViewController::buildInputBox(View* content) {
    const double h = hairline();
    // The height holds two rows and their lines. With a hairline of 0.5, the name runs from 0.5 to
    // 44.5, the divider to 45, the password to 89, and the box ends at 89.5, leaving 0.5 for the
    // lower border.
    auto* box = content->add<View>(QRectF(kMargin, kBoxTop, screenWidth() - 2 * kMargin, 2 * kRowHeight + 2 - h));
    box->setBackgroundColor(Qt::white);
    box->setBorder(h, themeColor("UserInputViewBorderColor", 1));
    box->setCornerRadius(6);
    auto* divider = content->add<View>(QRectF(kMargin, box->y() + kRowHeight + h, box->width(), h));
    divider->setBackgroundColor(themeColor("UserInputViewBorderColor", 1));
    divider->setZPosition(kFrontZ);

    m_userNameField =
        content->add<TextField>(QRectF(box->x() + kFieldLeft, box->y() + h, box->width() - 13 + h, kRowHeight));
    m_userNameField->setName("login.userName");
    styleInputField(m_userNameField, localized("StringUserLoginName"));
    m_userNameField->setKeyboardType(KeyboardType::Email);
    m_userNameField->setText(m_defaultUserName);

    // Narrower than the name field, so that it ends before the rule and the eye button at the
    // right of the row.
    const QRectF passwordFrame(box->x() + kFieldLeft, m_userNameField->bottom() + h, box->width() - 59, kRowHeight);
    m_passWordField = content->add<TextField>(passwordFrame);
    m_passWordField->setName("login.password");
    styleInputField(m_passWordField, localized("StringUserLoginPassword"));
    m_passWordField->setSecure(true);

    const QRectF copyFrame(passwordFrame.x(), passwordFrame.y(), box->width() - 89, kRowHeight);
    // These three serve only the flip in showPasswordAction: a white sheet over the real field and
    // two still copies of the password, one dotted and one in the clear. They stay hidden
    // otherwise and keep the same frame, so that the copies exactly cover the sheet.
    m_passWordMask = content->add<View>(copyFrame);
    m_passWordMask->setBackgroundColor(Qt::white);
    m_passWordMask->setHidden(true);
    for (TextField** copy : {&m_passWordSafe, &m_passWordUnsafe}) {
        *copy = content->add<TextField>(copyFrame);
        styleInputField(*copy, {});
        (*copy)->setBackgroundColor(Qt::white);
        (*copy)->setUserInteractionEnabled(false);
        (*copy)->setHidden(true);
    }
    m_passWordSafe->setSecure(true);

    m_showPasswordButton = content->add<PLVPopSpringButton>(
        QRectF(box->right() - 32, passwordFrame.y() + (kRowHeight - kEyeSize) / 2, kEyeSize, kEyeSize));
    m_showPasswordButton->setName("login.showPassword");
    m_showPasswordButton->setBackgroundImage(picture(eyePicture(false, false)));
    m_showPasswordButton->setZPosition(kFrontZ);
    // Enlarges the touch area around the 22 by 22 picture, which is small for a finger.
    m_showPasswordButton->setTouchMargins({10, 11, 10, 11});
    m_showPasswordButton->onClick([this] { showPasswordAction(); });
    auto* rule = content->add<View>(
        QRectF(m_showPasswordButton->x() - 10 - h, m_showPasswordButton->y(), h, m_showPasswordButton->height()));
    rule->setBackgroundColor(themeColor("UserSecurityCodeButtonColor", 1));
    rule->setZPosition(kFrontZ);

    m_loginButton = content->add<PLVPopSpringButton>(QRectF(kMargin, box->bottom() + 10, box->width(), kRowHeight));
    m_loginButton->setName("login.button");
    m_loginButton->setFont(appFont(18));
    m_loginButton->setCornerRadius(6);
    m_loginButton->setTitle(localized("StringMoreTabLogin"));
    // The faded look comes from updateLoginButton, which lowers the colour's alpha; while a login
    // runs the button is disabled but keeps its full colour behind the spinner.
    m_loginButton->setDimsWhenDisabled(false);
    m_loginButton->onClick([this] { loginAction(); });
    // A default name may already stand in the first field, but the password is empty, so the
    // button starts faded and disabled.
    updateLoginButton();

    for (TextField* field : {m_userNameField, m_passWordField}) {
        // The copies have to follow each edit of the password, or the flip would show an older
        // text than the field beneath it.
        connect(field, &TextInput::textEdited, this, [this, field] {
            updateLoginButton();
            if (field == m_passWordField) {
                m_passWordSafe->setText(field->text());
                m_passWordUnsafe->setText(field->text());
            }
        });
        field->shouldChange = [](const TextChange&) {
            dismissAlertTip();
            return true;
        };
        // Called before the text goes, so updateLoginButton would still find it; the not-ready
        // look is therefore set directly.
        field->shouldClear = [this] {
            dismissAlertTip();
            m_loginButton->setBackgroundColor(themeColor("AppCommonThemeColor", kDisabledAlpha));
            m_loginButton->setEnabled(false);
            return true;
        };
        // The old notice is dismissed before the name is checked; the other way round, the fresh
        // error would vanish at once. Editing begins whatever the check finds.
        field->shouldBeginEditing = [this, field] {
            dismissAlertTip();
            // A bad name shows as soon as the password is next.
            if (field == m_passWordField)
                checkUserName();
            return true;
        };
    }
}

void PLVLoginViewController::buildLinks(View* content) {
    const double boxRight = screenWidth() - kMargin;
    const double linksTop = m_loginButton->bottom() + 20;
    const bool isSmallScreen = screenHeight() <= kSmallScreenHeight;

    m_registerButton = addTextButton(content, localized("StringUserRegister"), {kMargin, linksTop});
    m_registerButton->setName("login.register");
    m_registerButton->onClick([this] { registerAction(); });
    // Registration waits until the server says that this version may offer it.
    m_registerButton->setHidden(PLVAppInfoManager::sharedInstance().needReleaseToUse());

    m_findPasswordButton = addTextButton(content, localized("StringUerFindPassword"), {0, linksTop});
    m_findPasswordButton->setName("login.findPassword");
    m_findPasswordButton->setRight(boxRight);
    m_findPasswordButton->onClick([this] { findPasswordAction(); });

    auto* rule = content->add<View>(
        QRectF(kMargin, m_registerButton->bottom() + (isSmallScreen ? 46 : 66), boxRight - kMargin, hairline()));
    rule->setBackgroundColor(colorWithHex(0xe2e2e2, 0.5));

    const QString tip = localized("StringUerTip");
    const QSizeF tipSize = textSize(tip, appFont(12));
    // The 15 added on each side becomes a gap in the line behind the text: a tip 80.4 wide gives a
    // label of 81 + 30 = 111. The label's page-coloured background, painted over the line, makes
    // it look split in two.
    const double tipWidth = std::ceil(tipSize.width()) + 2 * kMargin;
    auto* tipLabel = content->add<Label>(QRectF((content->width() - tipWidth) / 2,
                                                m_registerButton->bottom() + (isSmallScreen ? 40 : 60), tipWidth,
                                                std::ceil(tipSize.height())),
                                         tip, appFont(12), themeColor("CommonTitleTextColor2", 1), Qt::AlignHCenter);
    tipLabel->setBackgroundColor(themeColor("CommonViewBgColor", 1));

    buildSocialButtons(content, tipLabel->bottom() + (isSmallScreen ? 40 : 60));
}

void PLVLoginViewController::buildSocialButtons(View* content, double top) {
    QList<std::pair<PLVUserLoginStyle, PLVPopSpringButton**>> buttons{{PLVUserLoginStyle::Weibo, &m_sinaButton},
                                                                      {PLVUserLoginStyle::QQ, &m_QQButton}};
    // WeChat is offered only where its program is installed. Otherwise m_weiXinButton is never
    // filled in, and code that walks over the three buttons must skip it.
    if (Social::isWeiXinInstalled())
        buttons.append({PLVUserLoginStyle::WeChat, &m_weiXinButton});

    const auto count = static_cast<double>(buttons.size());
    // Centres the row for two or three buttons. On a page 320 wide, two take 50 + 30 + 50 = 130
    // and start at 95; three take 210 and start at 55, 135 and 215.
    double x = (content->width() - kSocialSize * count - kSocialGap * (count - 1)) / 2;
    for (const auto& [style, button] : buttons) {
        *button = content->add<PLVPopSpringButton>(QRectF(x, top, kSocialSize, kSocialSize));
        (*button)->setBackgroundImage(picture(socialPicture(style, false)));
        (*button)->onClick([this, style] { socialLoginAction(style); });
        x += kSocialSize + kSocialGap;
    }
    m_sinaButton->setName("login.weibo");
    m_QQButton->setName("login.qq");
    if (m_weiXinButton)
        m_weiXinButton->setName("login.wechat");

    double contentHeight = m_rootView->height() - kContentShortfall;
    // All social buttons share one top and size, so the Weibo button speaks for the row. If less
    // than 35.5 is left below it on the visible page, the content grows by that much and can be
    // scrolled clear of the edge.
    if (m_sinaButton->bottom() + kContentFoot > screenHeight() - kNavigationBarHeight)
        contentHeight += kContentFoot;
    m_rootView->setContentSize({m_rootView->width(), contentHeight});
}

void PLVLoginViewController::observeNotifications() {
    // The success handler wants no status, while the failure handler gets an optional one, as an
    // attempt may fail without a status to report.
    kUserDidLogin.observe(this, [this] { userLoginSuccess(); });
    kUserLoginFail.observe(this, [this](std::optional<int> status) { userLoginFail(status); });
    // A registration logs the new account in as a login does.
    kUserDidRegister.observe(this, [this] { closeLoggedIn(); });
    // Only while the page itself is up: with another page pushed over it, the app leaves the stack as it is.
    kCheckNeedExitViews.observe(this, [this] {
        if (isOnScreen())
            closeByUser();
    });
    kForgotPasswordSuccess.observe(this, [this] { forgotPasswordSuccess(); });

    kWBLoginSuccess.observe(this, [this] { socialAuthorised(PLVUserLoginStyle::Weibo); });
    kWXLoginSuccess.observe(this, [this] { socialAuthorised(PLVUserLoginStyle::WeChat); });
    kQQLoginSuccess.observe(this, [this] { socialAuthorised(PLVUserLoginStyle::QQ); });
    // The last step of a social login: no name or password, just the style that socialAuthorised
    // stored in the user manager, which must therefore have run before. The result then comes back
    // through the same success and failure notices as an account login.
    kUpdateThirdUserinfo.observe(this, [this] {
        onMain(this, [] {
            PLVUserManager& users = PLVUserManager::sharedInstance();
            users.login({}, {}, users.loginStyle());
        });
    });
    kFailedGetThirdUserinfo.observe(
        this, [this] { PLVToastManager::showNoticeToastWithName("StringMoreLoginFail", PLVToastMark::Error, view()); });
}

// Shows the error itself and returns whether the name may be used, so callers need only stop on
// false. A phone number or an e-mail address will do; outer blanks are ignored, and a name of
// blanks counts as empty.
bool PLVLoginViewController::checkUserName() {
    const QString name = m_userNameField->text().trimmed();
    if (name.isEmpty()) {
        showTextFieldError(this, m_userNameField, localized("StringLoginUserNameNilError"));
        return false;
    }
    if (PLVCommonUtil::isTelNumber(name) || PLVCommonUtility::validateEmail(name))
        return true;
    showTextFieldError(this, m_userNameField, localized("StringLoginUserNameError"));
    return false;
}

// Tests the untrimmed texts, so a password of blanks enables the button; loginAction trims and
// reports it.
void PLVLoginViewController::updateLoginButton() {
    const bool isReady = !m_userNameField->text().isEmpty() && !m_passWordField->text().isEmpty();
    m_loginButton->setBackgroundColor(themeColor("AppCommonThemeColor", isReady ? 1 : kDisabledAlpha));
    m_loginButton->setEnabled(isReady);
}

void PLVLoginViewController::loginAction() {
    // The checks run from the page's own input to the network, and each failure ends with its own
    // notice before anything is sent or the page is locked.
    if (!checkUserName())
        return;
    const QString name = m_userNameField->text().trimmed();
    // The password is sent without its outer blanks, so " abc " logs in as "abc".
    const QString password = m_passWordField->text().trimmed();
    if (password.isEmpty()) {
        showTextFieldError(this, m_passWordField, localized("StringLoginPasswordNilError"));
        return;
    }

    view()->endEditing();
    if (!PLVNetWorkManager::isReachable()) {
        PLVToastManager::showNotReachableErrorToastInView(view());
        return;
    }
    PLVUserManager::sharedInstance().login(name, password, PLVUserLoginStyle::Account);
    // userLoginFail reads this to know that the page was locked by setBusy and has to be unlocked;
    // social logins do not lock it.
    m_loginStyle = PLVUserLoginStyle::Account;
    setBusy(true);
}

// Locks or unlocks every input control on the page together with its look. A control added to the
// page must be added here too, or it stays usable during a login.
void PLVLoginViewController::setBusy(bool busy) {
    const QColor textColor = busy ? themeColor("UserLoginLoadingColor", 1) : QColor(Qt::black);
    m_userNameField->setTextColor(textColor);
    m_passWordField->setTextColor(textColor);
    m_showPasswordButton->setBackgroundImage(picture(eyePicture(m_showsPassword, busy)));
    // The title is emptied while busy, as the spinner takes its place in the middle of the button.
    m_loginButton->setTitle(busy ? QString() : localized("StringMoreTabLogin"));
    if (m_loadActivityIndicator)
        m_loadActivityIndicator->discard();
    if (busy) {
        m_loadActivityIndicator = m_loginButton->add<Spinner>(Spinner::Style::White);
        m_loadActivityIndicator->setCenter(m_loginButton->bounds().center());
        m_loadActivityIndicator->startAnimating();
    }

    const QColor linkColor = themeColor(busy ? "UserLoginLoadingColor" : "CommonTitleTextColor1", 1);
    m_registerButton->setTitleColor(linkColor);
    m_findPasswordButton->setTitleColor(linkColor);
    for (const auto& [style, button] : {std::pair{PLVUserLoginStyle::Weibo, m_sinaButton},
                                        {PLVUserLoginStyle::QQ, m_QQButton},
                                        {PLVUserLoginStyle::WeChat, m_weiXinButton}}) {
        if (!button)
            continue;
        button->setBackgroundImage(picture(socialPicture(style, busy)));
        button->setEnabled(!busy);
    }
    for (View* control : std::initializer_list<View*>{m_userNameField, m_passWordField})
        control->setUserInteractionEnabled(!busy);
    // Unlocking enables the login button without looking at the texts: neither field took input
    // while busy, so what was filled in before still is.
    for (Control* control :
         std::initializer_list<Control*>{m_showPasswordButton, m_loginButton, m_registerButton, m_findPasswordButton})
        control->setEnabled(!busy);
}

// The real field changes at once, under the white sheet, and the copies only act out the change.
// With an empty password there is nothing to turn, so the method ends after the switch.
void PLVLoginViewController::showPasswordAction() {
    m_showsPassword = !m_showsPassword;
    m_passWordField->setSecure(!m_showsPassword);
    m_passWordField->beginEditing();
    m_showPasswordButton->setBackgroundImage(picture(eyePicture(m_showsPassword, false)));
    // Sets the stack for the flip: the sheet at 50, the copies above it at 100, and the eye button
    // with its rule and the divider on top at 200.
    m_passWordMask->setZPosition(50);
    m_passWordSafe->setZPosition(100);
    m_passWordUnsafe->setZPosition(100);
    if (m_passWordField->text().isEmpty())
        return;

    // The old look turns away about the horizontal axis and the new one turns in, a little past, and settles.
    TextField* out = m_showsPassword ? m_passWordSafe : m_passWordUnsafe;
    // The flag is already switched, so when the password has just become visible, the dotted copy
    // turns away and the clear one turns in.
    TextField* in = m_showsPassword ? m_passWordUnsafe : m_passWordSafe;
    // Locked until the last step, so that a second tap cannot start another flip on copies still
    // in motion.
    m_showPasswordButton->setUserInteractionEnabled(false);
    out->setTransform({});
    out->setHidden(false);
    in->setHidden(true);
    m_passWordMask->setHidden(false);
    const auto turnedBy = [](double angle) { return Transform{.rotationX = angle, .perspective = -1.0 / 500}; };

    // Three steps of 200 ms, each started by the end of the one before: out turns from 0 to 90
    // degrees, in from -90 to 30, then back to 0. The copies are swapped when both stand edge-on,
    // so the change is not seen. After 600 ms copies and sheet are hidden and the real field shows
    // again.
    animate(
        kFlipStep, [=] { out->setTransform(turnedBy(M_PI_2)); }, this,
        [=, this](bool) {
            out->setHidden(true);
            in->setTransform(turnedBy(-M_PI_2));
            in->setHidden(false);
            animate(
                kFlipStep, [=] { in->setTransform(turnedBy(M_PI / 6)); }, this,
                [=, this](bool) {
                    animate(
                        kFlipStep, [=] { in->setTransform({}); }, this,
                        [=, this](bool) {
                            in->setHidden(true);
                            m_passWordMask->setHidden(true);
                            m_showPasswordButton->setUserInteractionEnabled(true);
                        });
                });
        });
}

// Can cut a flip short at any step, so it restores everything the flip's last step would, without
// waiting for it. Enabling the eye button matters most: left locked from the start of a broken
// flip, it would no longer take taps.
void PLVLoginViewController::concealPassword() {
    m_showsPassword = false;
    m_passWordField->setSecure(true);
    m_showPasswordButton->setBackgroundImage(picture(eyePicture(false, false)));
    m_showPasswordButton->setUserInteractionEnabled(true);
    for (View* flipView : std::initializer_list<View*>{m_passWordSafe, m_passWordUnsafe, m_passWordMask}) {
        flipView->removeAllAnimations();
        flipView->setTransform({});
        flipView->setHidden(true);
    }
}

// A password shown in the clear is hidden again once the reader goes on to another screen.
void PLVLoginViewController::viewWillDisappear(bool animated) {
    // The view may never have been loaded, in which case the fields that concealPassword touches
    // do not exist yet.
    PLVUIViewController::viewWillDisappear(animated);
    if (isViewLoaded())
        concealPassword();
}

void PLVLoginViewController::forgotPasswordSuccess() {
    concealPassword();
    // The notice of the refused attempt no longer holds.
    dismissAlertTip();
    PLVToastManager::showNoticeToastWithName("StringForgotPasswordSuccess", PLVToastMark::Success,
                                             kForgotPasswordToastDelay, view());
}

// Both this and findPasswordAction open the same screen in a different mode, and do nothing when
// the page is not in a navigation stack.
void PLVLoginViewController::registerAction() {
    if (NavigationController* navigation = navigationController())
        navigation->pushViewController(
            new PLVGetSecurityCodeViewController(PLVGetSecurityCodeViewControllerMode::Register));
}

void PLVLoginViewController::findPasswordAction() {
    if (NavigationController* navigation = navigationController())
        navigation->pushViewController(
            new PLVGetSecurityCodeViewController(PLVGetSecurityCodeViewControllerMode::ForgotPassword));
}

void PLVLoginViewController::socialLoginAction(PLVUserLoginStyle style) {
    if (!PLVNetWorkManager::isReachable()) {
        PLVToastManager::showNotReachableErrorToastInView(view());
        return;
    }
    // Set before the remaining checks, so a failure reported from here on is not taken for an
    // account login, whose handling would unlock the page.
    m_loginStyle = style;
    if (!PLVUserManager::sharedInstance().isAllowLogin()) {
        PLVToastManager::showNoticeToastWithName("StringToastFastLogoutLogin", PLVToastMark::Error, view());
        return;
    }

    // Coming back from the other program is no reason to synchronise the shelf.
    PLVBookMarkSyncManager::sharedInstance().setShouldIgnoreAppGroundChanged(true);
    bool sent = false;
    switch (style) {
    case PLVUserLoginStyle::Weibo:
        sent = Social::loginWithWeiBoOpenAPI();
        break;
    case PLVUserLoginStyle::WeChat:
        sent = Social::loginWithWeiXinOpenAPI();
        break;
    // QQ is the case left over, as the page's buttons pass only the three social styles.
    default:
        sent = Social::loginWithQQOpenAPI();
        break;
    }
    if (!sent) {
        PLVBookMarkSyncManager::sharedInstance().setShouldIgnoreAppGroundChanged(false);
        PLVToastManager::showNoticeToastWithName("StringSocialNotAvailable", PLVToastMark::Error, view());
    }
}

void PLVLoginViewController::socialAuthorised(PLVUserLoginStyle style) {
    PLVToastManager::showIndicatorToastWithName("StringToastLoadingLoginUserinfo", view());
    // The other program has only confirmed who the user is; the real login follows when the user
    // info arrives, and reads its style from here.
    PLVUserManager::sharedInstance().setLoginStyle(style);
}

void PLVLoginViewController::userLoginSuccess() {
    if (navigationController())
        closeLoggedIn();
}

void PLVLoginViewController::closeLoggedIn() {
    NavigationController* navigation = navigationController();
    if (!navigation)
        return;
    kUserLoginSuccessCloseLoginView.post();
    // Taken out before the page closes, or the destructor would find it and report Closed after a
    // successful login.
    auto closure = std::exchange(m_closure, {});
    // Holds its own copy of the closure and nothing of this object, so it can still run once the
    // page is gone.
    const auto answerLoggedIn = [closure] {
        if (closure)
            closure(PLVLoginResult::LoggedIn);
    };
    if (PLVUserManager::sharedInstance().userLoginVCShowType() == PLVUserLoginVCShowType::Present) {
        // A presented page answers after the dismissal has finished, so the caller can show
        // something new without meeting the closing page.
        navigation->dismiss(true, answerLoggedIn);
    } else {
        // Other pages may lie on top, such as those of a registration that has just succeeded.
        // They go without animation, then this one is popped visibly, so the user sees a single
        // step back.
        navigation->popToViewController(this, false);
        navigation->popViewController(true);
        answerLoggedIn();
    }
}

// The closure is called but kept, unlike in answer: the page stays open, and a later attempt may
// still succeed. Without a status no notice is shown, but the failure is reported all the same.
void PLVLoginViewController::userLoginFail(std::optional<int> status) {
    if (m_loginStyle == PLVUserLoginStyle::Account)
        setBusy(false);
    if (status)
        showAlertTip(this, localized(messageKeyForStatus(*status)));
    if (m_closure)
        m_closure(PLVLoginResult::AttemptFailed);
}

void PLVLoginViewController::backAction() {
    closeByUser();
}

// Escape closes the page as its back button does, also where it was presented on its own.
bool PLVLoginViewController::keyPressed(Qt::Key key) {
    // Returning false leaves every other key unhandled here.
    if (key != Qt::Key_Escape)
        return false;
    closeByUser();
    return true;
}

// The way out for the back button, Escape and the exit check. How the page was shown decides how
// it goes, as in closeLoggedIn, but here only the top page is popped.
void PLVLoginViewController::closeByUser() {
    if (PLVUserManager::sharedInstance().userLoginVCShowType() == PLVUserLoginVCShowType::Present)
        dismiss(true);
    else if (NavigationController* navigation = navigationController())
        navigation->popViewController(true);
    kUserCloseLoginView.post();
    answer(PLVLoginResult::Closed);
}

void PLVLoginViewController::answer(PLVLoginResult result) {
    // The closure is emptied before it is called, so if it leads back here, or the page is
    // destroyed soon after, no second answer is given.
    if (auto closure = std::exchange(m_closure, {}))
        closure(result);
}

} // namespace pelio
