#pragma once

#include "Platform/System/Clock.h"
#include "Shared/Base/PLVUIViewController.h"

namespace pelio {

class PLVCustomNavbarView;
class PLVPopSpringButton;
class TextField;

enum class PLVGetSecurityCodeViewControllerMode {
    Register = 0,
    // By a code sent to the current user's own number.
    ModifyPassword = 1,
    ForgotPassword = 2,
};

// The first step of registering, of resetting a forgotten password and of changing one by phone: a code is texted to
// the number, and the typed code is checked before the password screen follows.
class PLVGetSecurityCodeViewController : public PLVUIViewController {
public:
    explicit PLVGetSecurityCodeViewController(PLVGetSecurityCodeViewControllerMode mode);

    PLVGetSecurityCodeViewControllerMode mode() const { return m_mode; }

protected:
    void loadView() override;

private:
    enum class TextStyle { GetSecurity = 0, ResendSecurity = 1 };

    void setupInputViews();
    void setupNavbar();
    void setupAgreement(View* content, double top);

    QString phoneNumber() const;
    void getSecurityCodeAction();
    void nextStepAction();
    void agreementSelectAction();
    void updateNextButton();

    // Enabled ends the countdown; disabled starts it unless it runs.
    void updateSecurityCodeButtonEnabled(bool enabled, TextStyle style);
    void countdownTick();
    void showCountdown();

    void handleGetSecurityCodeResponse(const QJsonObject& reply);
    void handleCheckSecurityCodeResponse(const QJsonObject& reply, const QString& phone, const QString& code);
    void showAlreadyRegistered();

    PLVGetSecurityCodeViewControllerMode m_mode;
    TextField* m_phoneNumberField = nullptr; // null for a change of the user's own password
    TextField* m_securityCodeField = nullptr;
    PLVPopSpringButton* m_agreementSelectButton = nullptr;
    PLVPopSpringButton* m_getSecurityCodeButton = nullptr;
    PLVCustomNavbarView* m_titleview = nullptr;

    bool m_agreementSelectStatue = true;
    bool m_getSecurityCodeSuccess = false;
    Timer m_timingTimer;
    int m_securityCodeTiming = 0;
};

} // namespace pelio
