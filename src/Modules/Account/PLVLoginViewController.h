#pragma once

#include "CommonLibs/User/PLVUserModel.h"
#include "CommonLibs/User/UserPorts.h"
#include "Shared/Base/PLVUIViewController.h"

namespace pelio {

class Button;
class PLVPopSpringButton;
class ScrollView;
class Spinner;
class TextField;

// Logging in with a phone number or an e-mail address and a password, or through QQ, Weibo or WeChat; the ways to
// registration and to a forgotten password start here too. The user manager sends the login; this screen checks the
// input first and closes when the user manager reports a login.
class PLVLoginViewController : public PLVUIViewController {
public:
    PLVLoginViewController() = default;
    ~PLVLoginViewController() override;

    // Before the view loads: the user-name field starts with it.
    void setDefaultUserName(const QString& name) { m_defaultUserName = name; }
    // Hears AttemptFailed at each failed attempt, and at last LoggedIn or Closed, after which it is forgotten.
    void setClosure(std::function<void(PLVLoginResult)> closure) { m_closure = std::move(closure); }
    // How the attempt last started here logs in.
    PLVUserLoginStyle loginStyle() const { return m_loginStyle; }

protected:
    void loadView() override;
    void viewWillDisappear(bool animated) override;
    bool keyPressed(Qt::Key key) override;

private:
    void buildInputBox(View* content);
    void buildLinks(View* content);
    void buildSocialButtons(View* content, double top);
    void observeNotifications();

    void loginAction();
    void showPasswordAction();
    // Hides a revealed password again, at once.
    void concealPassword();
    // Back from a reset: the reader is told, and the password field hides its text again.
    void forgotPasswordSuccess();
    void registerAction();
    void findPasswordAction();
    void backAction();
    void socialLoginAction(PLVUserLoginStyle style);

    // Whether the trimmed user name is a phone number or an e-mail address; shows what is wrong otherwise.
    bool checkUserName();
    void updateLoginButton();
    void setBusy(bool busy);

    void userLoginSuccess();
    void userLoginFail(std::optional<int> status);
    void socialAuthorised(PLVUserLoginStyle style);
    // After a login: closes the screen and answers LoggedIn.
    void closeLoggedIn();
    // Closes without a login.
    void closeByUser();
    void answer(PLVLoginResult result);

    ScrollView* m_rootView = nullptr;
    TextField* m_userNameField = nullptr;
    TextField* m_passWordField = nullptr;
    // Two copies of the password that flip over while it is revealed or hidden, and a cover over the field meanwhile.
    View* m_passWordMask = nullptr;
    TextField* m_passWordSafe = nullptr;
    TextField* m_passWordUnsafe = nullptr;
    Button* m_showPasswordButton = nullptr;
    PLVPopSpringButton* m_loginButton = nullptr;
    PLVPopSpringButton* m_registerButton = nullptr;
    PLVPopSpringButton* m_findPasswordButton = nullptr;
    PLVPopSpringButton* m_sinaButton = nullptr;
    PLVPopSpringButton* m_QQButton = nullptr;
    PLVPopSpringButton* m_weiXinButton = nullptr; // null without WeChat
    QPointer<Spinner> m_loadActivityIndicator;

    bool m_showsPassword = false;
    QString m_defaultUserName;
    PLVUserLoginStyle m_loginStyle = PLVUserLoginStyle::Account;
    std::function<void(PLVLoginResult)> m_closure;
};

} // namespace pelio
