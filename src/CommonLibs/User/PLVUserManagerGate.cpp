// The login gate.
#include "CommonLibs/User/PLVUserManager.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Utilities/Notifier.h"
#include "CommonLibs/Utilities/Owned.h"
#include "Platform/System/Port.h"
#include "Platform/System/Queues.h"
#include "Platform/System/Resources.h"
#include "Platform/System/Result.h"

namespace pelio {

namespace {

// A login as somebody else without ReportOtherUser falls through to the cancel test, so with
// ReportCancel alone it is reported as Cancelled. With neither option there is nothing to report,
// and the gate's action never runs.
std::optional<LoginGateOutcome> outcomeToReport(LoginGateOptions options, bool loggedIn, bool isSameUser) {
    if (loggedIn && isSameUser)
        return LoginGateOutcome::SameUser;
    if (loggedIn && options.testFlag(LoginGateOption::ReportOtherUser))
        return LoginGateOutcome::OtherUser;
    if (options.testFlag(LoginGateOption::ReportCancel))
        return LoginGateOutcome::Cancelled;
    return std::nullopt;
}

} // namespace

bool PLVUserManager::shouldLogin() const {
    // The default user must log in whatever the settings say. With a login, only a failed identity
    // check asks for a new one; with an activated id and no login, the visitor setting decides.
    if (isDefaultUser())
        return true;
    return isLogin() ? m_isAuthFailed : !PLVAppInfoManager::sharedInstance().allowVisitor();
}

void PLVUserManager::autoCheckLoginOpt(LoginGateOptions options, const QObject* owner,
                                       std::function<void(LoginGateOutcome)> action) {
    const auto answer = ownedBy(owner, std::move(action));
    const bool wasRefused = options.testFlag(LoginGateOption::IdentityFailed);
    if (wasRefused)
        userIdentityFailure();

    if (options.testFlag(LoginGateOption::VerifyOnline) && hasValidLogin()) {
        // Any result but a refused identity lets the user pass. A refusal runs the gate again with
        // IdentityFailed, which calls userIdentityFailure() first and rules out the shortcut below
        // for a valid login.
        m_wallet.updateBalance(owner, [=, this](BalanceResult result) {
            if (result == BalanceResult::IdentityRefused)
                autoCheckLoginOpt(options | LoginGateOption::IdentityFailed, owner, answer);
            else
                answer(LoginGateOutcome::SameUser);
        });
        return;
    }

    const bool needsLogin = options.testFlag(LoginGateOption::RequireAccount) ? !hasValidLogin() : shouldLogin();
    if (!wasRefused && !needsLogin)
        return answer(LoginGateOutcome::SameUser);

    // The id is captured before the screen opens, because a login can replace it and the two must
    // be compared afterwards.
    showLoginView(PLVUserLoginVCShowType::Present, nullptr, this, [=, this, before = userId()](PLVLoginResult result) {
        if (const auto outcome = outcomeToReport(options, result == PLVLoginResult::LoggedIn, before == userId()))
            answer(*outcome);
    });
}

void PLVUserManager::autoCheckLogin(const QObject* owner, std::function<void()> action) {
    // Without options only SameUser is ever reported, so a cancelled login or one by another user
    // drops the action.
    autoCheckLoginOpt({}, owner, [action = std::move(action)](LoginGateOutcome) { complete(action); });
}

void PLVUserManager::validateFailedLogin(const QObject* owner, std::function<void()> action) {
    autoCheckLoginOpt(LoginGateOption::IdentityFailed, owner,
                      [action = std::move(action)](LoginGateOutcome) { complete(action); });
}

void PLVUserManager::showLoginView(PLVUserLoginVCShowType type, QObject* controller, const QObject* owner,
                                   std::function<void(PLVLoginResult)> completion) {
    if (isLogin()) {
        userIdentityFailure();
        port<Notifier>().showToast(localized("StringVerificationError"), Notifier::Mark::Error);
    }
    m_loginShowType = type;

    // A failed attempt leaves the screen open, so only its closing is an answer.
    const auto closure = [answer = ownedBy(owner, std::move(completion)),
                          hasAnswered = std::make_shared<bool>(false)](PLVLoginResult result) {
        // Copies of the closure share the flag, so at most one answer is given. A failed attempt
        // is tested first and does not use the flag up.
        if (result != PLVLoginResult::AttemptFailed && !std::exchange(*hasAnswered, true))
            answer(result);
    };
    // The controller may be gone by the time this runs; the pointer then reads as null.
    onMain(this, [type, over = QPointer<QObject>(controller), closure] {
        port<LoginPresenter>().presentLogin(type, over, closure);
    });
}

} // namespace pelio
