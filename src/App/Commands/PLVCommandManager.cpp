/*
 * Checks a parsed app link and dispatches it by module, then by action, to the Navigator or a
 * manager. A link that is incomplete or needs a newer app is turned back before a handler runs,
 * with an empty Outcome. For commands from outside the app, handlers that change the screen post
 * kCheckNeedExitViews before they navigate. The handled flag travels back to the caller, which
 * uses it to decide on follow-up work such as refreshing the shelf.
 */
#include "App/Commands/PLVCommandManager.h"

#include "App/Update/Versions.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Statistics/PLVUserStatisticManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Platform/System/Queues.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/AlertView.h"
#include "Shared/Navigator.h"

namespace pelio {
namespace {

void checkNeedExitViews(const PLVOpenCommand& command) {
    if (command.isJump())
        kCheckNeedExitViews.post();
}

void updateAlert() {
    auto* alert = new AlertView(localized("StringForceUpdateTip"), {}, localized("AppVersionUpdateCancel"),
                                {localized("AppVersionUpdateGotoStore")});
    alert->onClicked(processOwner(), [](int button) {
        if (button == 1)
            openStorePage();
    });
    alert->show();
}

bool handleBookshelfCommand(const PLVOpenCommand& command) {
    if (command.action == "openbookshelf") {
        checkNeedExitViews(command);
        port<Navigator>().GotoBookShelfAnimated(false);
        return true;
    }
    if (command.action == "opensignin") {
        // Counts as not handled, so that a push does not refresh the shelf under the game.
        checkNeedExitViews(command);
        port<Navigator>().GotoSignIn(false);
    }
    return false;
}

bool handleBookstoreCommand(const PLVOpenCommand& command) {
    // The store navigates a turn later, when the open sub-screens have closed.
    const auto navigate = [&command](std::function<void()> step) {
        // The post happens at once and only the step is queued. That is why this lambda may hold
        // the command by reference, while the steps passed in capture copies: they run after the
        // handler has returned, when the command may be gone.
        checkNeedExitViews(command);
        onMain(processOwner(), std::move(step));
        return true;
    };
    const bool jump = command.isJump();

    if (command.action == "openbookstore")
        return navigate([] { port<Navigator>().GotoBookStore(false); });

    if (command.action == "openbookcover" && !command.option("bookid").isEmpty()) {
        const QString bookID = command.option("bookid").trimmed();
        navigate([bookID, jump] { port<Navigator>().GotoBookCoverWithBid(bookID, jump); });
        // Bound at once, so that the cover's first request already carries where the reader came from.
        PLVUserStatisticManager::sharedInstance().createBookBinding(bookID, PLVUserManager::sharedInstance().userId());
        return true;
    }

    const QString url = command.option("url").trimmed();
    // Another scheme, or no url at all, falls through to not handled.
    if (command.action == "openwebview" && (url.startsWith("http://") || url.startsWith("https://")))
        return navigate([url, jump] { port<Navigator>().GotoWebviewWithUrl(url, jump); });
    return false;
}

bool handleMineCommand(const PLVOpenCommand& command) {
    if (command.action == "login") {
        PLVUserManager::sharedInstance().showLoginView(PLVUserLoginVCShowType::Present, nullptr);
    } else if (command.action == "openmine") {
        checkNeedExitViews(command);
        port<Navigator>().GotoMine(false);
    } else if (command.action == "recharge") {
        // A link without a params object skips the exit post whatever its source, yet still goes
        // to the recharge screen.
        if (command.optionsDict)
            checkNeedExitViews(command);
        const QString type = command.option("rechargetype");
        // Any type other than 1 or 2, a missing one included, gets WithPartnerEntry.
        const RechargeKind kind = type == "1"   ? RechargeKind::WithoutPartnerEntry
                                  : type == "2" ? RechargeKind::Partner
                                                : RechargeKind::WithPartnerEntry;
        port<Navigator>().GotoRecharge(kind, command.isJump());
    } else {
        return false;
    }
    return true;
}

bool handlePelioAppCommand(const PLVOpenCommand& command) {
    if (command.module == "bookshelf")
        return handleBookshelfCommand(command);
    if (command.module == "bookstore")
        return handleBookstoreCommand(command);
    if (command.module == "mine")
        return handleMineCommand(command);
    // A module not listed above counts as handled, whereas an unknown action inside a listed
    // module does not. A ShelfUpdate push with such a module therefore still refreshes a running
    // app's shelf.
    return true;
}

} // namespace

PLVCommandManager& PLVCommandManager::sharedInstance() {
    // Allocated once and never deleted, so the reference stays valid even while static objects are
    // destroyed at exit.
    static auto* manager = new PLVCommandManager;
    return *manager;
}

bool PLVCommandManager::handleCommandUrl(const QString& url, PLVCommandSource source) {
    return handleCommand(PLVOpenCommand::parseAppCommandURL(url, source)).handled;
}

PLVCommandManager::Outcome PLVCommandManager::handleCommand(const std::optional<PLVOpenCommand>& command) {
    if (!command || command->commandType == PLVOpenCommand::Type::Unknown || command->module.isEmpty() ||
        command->action.isEmpty())
        return {};
    // This comes before the dispatch, so a command meant for a newer app does nothing but queue
    // the alert. Its Outcome carries no command either, which leaves module and action out of a
    // push's report.
    if (isVersionGreater(command->minVersion, PLVAppSettings::sharedInstance().innerVersion())) {
        onMain(processOwner(), updateAlert);
        return {};
    }
    return {handlePelioAppCommand(*command), command};
}

} // namespace pelio
