// Logins through QQ, Weibo and WeChat. Their clients do not run on this platform, so a stand-in plays each client's
// part: it asks the reader in a dialog of its own, answers with the notifications that the real client would cause,
// and names the account by an id that stays the same on this device. Settings: "standInWeChatInstalled" ("1" or "0")
// and "standInLoginOutcome", which skips the dialog: "success", "cancel" or "profileFailure".
#include "Handlers/Social/Social.h"

#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Text.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/AlertView.h"

namespace pelio::Social {

namespace {

// The client's round trip, and the fetch of the profile after it.
constexpr Duration kAuthorisationTime = 300ms;
constexpr Duration kProfileTime = 300ms;

struct Platform {
    const char* name; // also mixed into the account id
    const char* nameKey;
    const Notification<>& succeeded;
    const Notification<>& failed;
};

const Platform kQQ{"qq", "StringSocialQQ", kQQLoginSuccess, kQQLoginFail};
const Platform kWeibo{"weibo", "StringSocialWeibo", kWBLoginSuccess, kWBLoginFailed};
const Platform kWeChat{"wechat", "StringSocialWeChat", kWXLoginSuccess, kWXLoginFailed};

QString outsideAccountId(const Platform& platform) {
    return md5HexString(QString(platform.name) + PLVAppSettings::sharedInstance().DeviceID()).toUpper();
}

void fetchProfile(const Platform& platform, bool fails) {
    after(kProfileTime, processOwner(), [&platform, fails] {
        if (fails)
            return kFailedGetThirdUserinfo.post();

        PLVUserManager& users = PLVUserManager::sharedInstance();
        users.user().nickName = localized("StringSocialReaderName").arg(localized(platform.nameKey));
        users.user().figureURL.clear();
        users.setAccessToken(outsideAccountId(platform));
        kUpdateThirdUserinfo.post();
    });
}

void answer(const Platform& platform, const QString& outcome) {
    if (outcome == "cancel")
        return platform.failed.post();
    platform.succeeded.post();
    fetchProfile(platform, outcome == "profileFailure");
}

bool authorise(const Platform& platform) {
    const QString outcome = appConfig("standInLoginOutcome");
    if (!outcome.isEmpty()) {
        after(kAuthorisationTime, processOwner(), [&platform, outcome] { answer(platform, outcome); });
        return true;
    }

    const QString name = localized(platform.nameKey);
    auto* dialog = new AlertView(localized("StringSocialAuthoriseTitle").arg(name),
                                 localized("StringSocialAuthoriseMessage").arg(name), localized("StringCommonCancel"),
                                 {localized("StringSocialAuthoriseAllow")});
    dialog->onClicked(processOwner(), [&platform](int index) { answer(platform, index == 1 ? "success" : "cancel"); });
    dialog->show();
    return true;
}

} // namespace

bool isMobileQQInstalled() {
    return true;
}

bool loginWithQQOpenAPI() {
    return authorise(kQQ);
}

bool isWeiBoInstalled() {
    return true;
}

bool loginWithWeiBoOpenAPI() {
    return authorise(kWeibo);
}

bool isWeiXinInstalled() {
    return appConfig("standInWeChatInstalled") != "0";
}

bool loginWithWeiXinOpenAPI() {
    return authorise(kWeChat);
}

} // namespace pelio::Social
