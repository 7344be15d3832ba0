// Sharing to QQ, Weibo and WeChat. As with the logins, a stand-in plays each client's part: it shows the reader what it
// was given and asks whether to send it, then answers with the notification that the real client would cause. The
// setting "standInShareOutcome" ("success", "cancel" or "fail") skips the question.
#include "Handlers/Social/Social.h"

#include "CommonLibs/Settings/PLVAppSettings.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/AlertView.h"

namespace pelio::Social {

namespace {

// The client's round trip.
constexpr Duration kClientTime = 300ms;

PLVShareObject& lastShare() {
    static PLVShareObject share;
    return share;
}

void answer(const QString& outcome) {
    if (outcome == "success")
        kShareSuccess.post();
    else if (outcome == "cancel")
        kShareCancel.post();
    else
        kShareFail.post();
}

bool hand(const char* clientKey, const PLVShareObject& share) {
    lastShare() = share;
    const QString outcome = appConfig("standInShareOutcome");
    if (!outcome.isEmpty()) {
        after(kClientTime, processOwner(), [outcome] { answer(outcome); });
        return true;
    }

    const QString text = QStringList{share.title, share.content}.join('\n').trimmed();
    auto* dialog = new AlertView(localized("StringSocialShareTitle").arg(localized(clientKey)), text,
                                 localized("StringCommonCancel"), {localized("StringSocialShareSend")});
    dialog->onClicked(processOwner(), [](int index) { answer(index == 1 ? "success" : "cancel"); });
    dialog->show();
    return true;
}

} // namespace

const PLVShareObject& lastSharedObject() {
    return lastShare();
}

bool isQZoneInstalled() {
    return isMobileQQInstalled();
}

// QZone takes nothing without a picture.
bool shareWithQQOpenAPI(const PLVShareObject& share) {
    return !share.shareImage.isNull() && hand("StringSocialQQ", share);
}

bool shareWithWeiBoOpenAPI(const PLVShareObject& share) {
    return hand("StringSocialWeibo", share);
}

bool shareWithWeiXinOpenAPI(const PLVShareObject& share, bool /*toChat*/) {
    return isWeiXinInstalled() && hand("StringSocialWeChat", share);
}

} // namespace pelio::Social
