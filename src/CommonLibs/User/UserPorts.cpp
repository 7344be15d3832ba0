/*
 * The base presenter has no screen: it shows an error toast and reports Closed to the closure
 * before presentLogin() returns.
 */
#include "CommonLibs/User/UserPorts.h"

#include "CommonLibs/Utilities/Notifier.h"
#include "Platform/System/Port.h"
#include "Platform/System/Resources.h"

namespace pelio {

void LoginPresenter::presentLogin(PLVUserLoginVCShowType, QObject*, std::function<void(PLVLoginResult)> closure) {
    port<Notifier>().showToast(localized("StringFeatureNotAvailable"), Notifier::Mark::Error);
    closure(PLVLoginResult::Closed);
}

} // namespace pelio
