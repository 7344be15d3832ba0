/*
 * Counts notifications and turns the chosen ones into navigation. Remote payloads carry a link,
 * which routePush hands to PLVCommandManager before reporting the command that came back; local
 * ones lead to the shelf through a fixed link. The life-cycle state tells an arrival from a
 * choice: when it is Active the event is counted and nothing opens. At launch a remote
 * notification is routed after a delay, while a local one is counted without any navigation.
 */
#include "App/Commands/NotificationRouting.h"

#include "App/Commands/PLVCommandManager.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/Utilities/Text.h"
#include "Modules/BookShelfClasses/Notifications/PLVLocalNotifcationManager.h"
#include "Platform/Services/Analytics.h"
#include "Platform/System/Clock.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/Ui/Screen.h"

namespace pelio {
namespace {

enum class PushType { WebPage = 1, Book = 2, ShelfUpdate = 3 };

constexpr Duration kLaunchPushDelay = 1s;

void count(int event, const QString& click) {
    reportClick(event, click, Stat::PageView_AppStartUp);
}

void closeKeyboard() {
    if (Window* window = Screen::sharedInstance().mainWindow())
        window->endEditing();
}

// Sends the same extras to both reports. Without a command they hold the push type alone. The id
// and the address go out just for the matching type: a Book push whose link has both bookid and
// url reports the bookid and not the url.
void reportPush(const QString& typeText, PushType type, const std::optional<PLVOpenCommand>& command) {
    StatExtras report{{"pushType", typeText}};
    if (command) {
        report["module"] = command->module;
        report["action"] = command->action;
        const QString bookID = command->option("bookid").trimmed();
        const QString url = command->option("url").trimmed();
        if (type == PushType::Book && !bookID.isEmpty())
            report["pushBookid"] = bookID;
        if (type == PushType::WebPage && !url.isEmpty())
            report["pushUrl"] = url;
    }
    Analytics::event("11109", report);
    reportClick(Stat::Click_Noti_Remote_Detail, Stat::PageView_AppStartUp, report);
}

void routePush(const QVariantMap& payload, bool atLaunch) {
    const QVariant typeText = payload["pushType"];
    const QVariant target = payload["target"];
    // Both fields must be strings: a payload with the number 2 instead of the text "2" is dropped
    // before anything is counted.
    if (typeText.typeId() != QMetaType::QString || target.typeId() != QMetaType::QString || target.toString().isEmpty())
        return;
    if (atLaunch)
        count(11101, Stat::Click_Noti_Remote_Launch);
    else
        count(11103, Stat::Click_Noti_Remote_Resume);
    closeKeyboard();

    const auto source = atLaunch ? PLVCommandSource::PushAtLaunch : PLVCommandSource::PushWhileRunning;
    const auto outcome =
        PLVCommandManager::handleCommand(PLVOpenCommand::parseAppCommandURL(target.toString(), source));
    const auto type = static_cast<PushType>(integerValue(typeText.toString()));
    reportPush(typeText.toString(), type, outcome.command);
    // A link that was turned down, or an action that came back as not handled, posts no refresh.
    if (outcome.handled && type == PushType::ShelfUpdate && !atLaunch)
        kShelfBooksRefresh.post();
}

void countLocalKind(const LocalNotification& notification) {
    if (notification.userInfo.contains(PLVLocalNotifcationManager::kWakeUpKey))
        count(11107, Stat::Click_Noti_Local_WakeUp);
    else
        count(11108, Stat::Click_Noti_Local_BookUpdate);
}

} // namespace

void didReceiveRemoteNotification(const QVariantMap& payload) {
    if (LifeCycle::state() == LifeCycle::State::Active)
        count(11105, Stat::Click_Noti_Remote_Active);
    else
        routePush(payload, false);
}

void didReceiveLocalNotification(const LocalNotification& notification) {
    if (LifeCycle::state() == LifeCycle::State::Active)
        return count(11106, Stat::Click_Noti_Local_Active);
    // One tap gives two counts, one for the kind and one for how the app came up: a wake-up
    // reminder counts 11107 and then 11104 here, or 11102 at launch.
    countLocalKind(notification);
    count(11104, Stat::Click_Noti_Local_Resume);
    closeKeyboard();
    if (PLVCommandManager::sharedInstance().handleCommandUrl(makeAppLink("bookshelf", "openbookshelf"),
                                                             PLVCommandSource::LocalNotification))
        kShelfBooksRefresh.post();
}

void launchedByRemoteNotification(const QVariantMap& payload) {
    // The payload is captured by value, since the caller's reference need not outlive the delay.
    after(kLaunchPushDelay, processOwner(), [payload] { routePush(payload, true); });
}

void launchedByLocalNotification(const LocalNotification& notification) {
    countLocalKind(notification);
    count(11102, Stat::Click_Noti_Local_Launch);
    closeKeyboard();
}

} // namespace pelio
