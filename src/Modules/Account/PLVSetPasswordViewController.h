#pragma once

#include "Shared/Base/PLVUIViewController.h"

namespace pelio {

class PLVCustomNavbarView;
class ScrollView;
class TextField;

enum class PLVSetPasswordViewControllerMode {
    Register = 0,
    ModifyPasswordByOldPwd = 1,
    ForgotPassword = 2,
    // After a code sent to the user's own number.
    ModifyPasswordByPhone = 3,
};

// The last step of registering and of resetting or changing a password: the new one twice, and for a change by the
// old password that one first. The account page opens a change with
//
//     push(new PLVSetPasswordViewController(PLVSetPasswordViewControllerMode::ModifyPasswordByOldPwd));
//
// A registration logs the new account in and closes the login screen; a reset returns to the login screen; a change
// returns to the page just above the root. Either way kModifyPasswordSuccess or kForgotPasswordSuccess is posted.
class PLVSetPasswordViewController : public PLVUIViewController {
public:
    // The other modes carry the number and the code that the code screen has checked.
    explicit PLVSetPasswordViewController(PLVSetPasswordViewControllerMode mode, const QString& phoneNumber = {},
                                          const QString& securityCode = {});

    PLVSetPasswordViewControllerMode mode() const { return m_mode; }

protected:
    void loadView() override;

private:
    void setupInputViews();
    void setupNavbar();
    void updateRightButton();
    // Shows what is wrong with the field's password, if anything.
    bool checkPassword(TextField* field);
    bool beginEditing(TextField* field);

    void finishRegisterAction();
    void confirmationAction();

    PLVSetPasswordViewControllerMode m_mode;
    QString m_phoneNumber;
    QString m_securityCode;

    ScrollView* m_rootView = nullptr;
    TextField* m_oldPasswordField = nullptr; // only for a change by the old password
    TextField* m_passwordField = nullptr;
    TextField* m_confirmPasswordField = nullptr;
    PLVCustomNavbarView* m_titleview = nullptr;
};

} // namespace pelio
