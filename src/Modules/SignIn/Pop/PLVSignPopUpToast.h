#pragma once

#include "Modules/SignIn/Pop/SignInPopBaseViewController.h"

#include "Platform/System/Clock.h"

#include <QStringList>

namespace pelio {

// A short message on a narrow sign-in card in the middle of the screen. It neither dims the screen nor takes touches,
// and closes itself after the given time.
class PLVSignPopUpToast : public SignInPopBaseViewController {
public:
    explicit PLVSignPopUpToast(const QString& toastStr = {}) : toastStr(toastStr) {}

    QString toastStr;

    // Shows it over the root screen, or over `target`, and dismisses it after that many seconds.
    void showPopUp(double seconds, ViewController* target = nullptr);

protected:
    void loadView() override;
    // Shows it; the loading toast starts its dots here.
    virtual void present(ViewController* target);

private:
    Timer m_dismissal;
};

// A toast to wait with: the loading text followed by dots that come and go once a second until it is stopped.
class PLVSignPopUpToastLoading : public PLVSignPopUpToast {
public:
    PLVSignPopUpToastLoading();

    QString prefixStr;
    QStringList tips;

    // Without a time it stays until stopLoading(); with one it closes itself then. Either way the dots run, unless
    // it is shown over a controller of the caller's.
    using PLVSignPopUpToast::showPopUp;
    void showPopUp();
    void stopLoading() { dismissPopUp(); }
    void dismissPopUp() override;
    void updateToast();

protected:
    void loadView() override;
    void present(ViewController* target) override;

private:
    int m_index = 0;
    Timer m_dots;
};

} // namespace pelio
