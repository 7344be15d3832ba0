/*
 * Plays the part of the QQ, Weibo and WeChat programs for the app. A request enters through send,
 * which refuses or accepts it; an accepted one gets its outcome from a setting or from the reader,
 * goes to the service's sandbox if it was allowed, and ends in a link posted to
 * SystemEvents::kOpenLink after a short delay. Payments take a branch of their own, which also
 * moves the app to the background and back and may end without a link. No request is stored
 * between calls: the callbacks that finish it hold their own copy.
 */
#include "Handlers/Social/SocialClients.h"

#include "CommonLibs/Settings/PLVAppSettings.h"
#include "Handlers/Social/Social.h"
#include "Platform/Services/Sandbox.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/Resources.h"
#include "Platform/System/SystemEvents.h"
#include "Platform/Ui/ActionSheet.h"
#include "Platform/Ui/AlertView.h"

#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

namespace pelio::Social::StandIn {

namespace {

// The trip into the other program and back.
constexpr Duration kRoundTrip = 300ms;

enum class Outcome { Success, Cancel, Failure };

// How one service is found and how it words its answers. Success is 0 for all three, so only the
// codes for a cancelled and a failed request are kept. A code means nothing without its service:
// -1 is a failure for QQ and WeChat but a cancellation for Weibo.
struct Client {
    const char* nameKey;
    const char* hostKey;
    const char* resultName;
    int cancelled;
    int failed;
};

const Client& client(Service service) {
    static const Client qq{"StringSocialQQ", "qqApiHost", "result", -4, -1};
    static const Client weibo{"StringSocialWeibo", "weiboApiHost", "status", -1, -3};
    static const Client weChat{"StringSocialWeChat", "weChatApiHost", "errCode", -2, -1};
    switch (service) {
    case Service::QQ:
        return qq;
    case Service::Weibo:
        return weibo;
    case Service::WeChat:
        break;
    }
    return weChat;
}

// An authorisation brings back what the service's sandbox granted: QQ's token and open id, Weibo's user id and token,
// WeChat's one-off code.
QString replyLink(Service service, const ClientRequest& request, Outcome outcome, const QJsonObject& grant) {
    const Client& it = client(service);
    QUrlQuery query;
    // A cancelled QQ share gives -4 here, and its link ends in "://share?result=-4".
    const int result = outcome == Outcome::Success ? 0 : outcome == Outcome::Cancel ? it.cancelled : it.failed;
    query.addQueryItem(it.resultName, QString::number(result));
    const char* path = "share";
    if (request.kind == ClientRequest::Kind::Pay)
        path = "pay";
    if (request.kind == ClientRequest::Kind::Authorise) {
        path = "auth";
        // A cancelled or failed authorisation carries only its code and, for WeChat, the state.
        // Grant values are read as text: toString gives an empty string for a JSON value of
        // another type.
        if (outcome == Outcome::Success) {
            for (auto it = grant.begin(); it != grant.end(); ++it)
                query.addQueryItem(it.key(), it.value().toString());
        }
        if (service == Service::WeChat)
            query.addQueryItem("state", request.state);
    }
    return returnScheme(service) + "://" + path + "?" + query.toString(QUrl::FullyEncoded);
}

// The link is built at once and posted later, so the callback needs neither the request nor the
// grant. The delay also lets send return true before the app sees an outcome.
void comeBack(Service service, const ClientRequest& request, Outcome outcome, const QJsonObject& grant = {}) {
    const QString link = replyLink(service, request, outcome, grant);
    after(kRoundTrip, processOwner(), [link] { SystemEvents::kOpenLink.post(link); });
}

// The client is logged in to its service as the account of this device, and asks the service's sandbox to authorise
// the app, as the real program asks its own server: the app cannot make the grant up. A share counts as made only
// once the sandbox has it. A sandbox that cannot be reached makes either fail.
void deliver(Service service, const ClientRequest& request) {
    if (request.kind == ClientRequest::Kind::Authorise) {
        QJsonObject call{
            {"call", "authorize"}, {"device", PLVAppSettings::sharedInstance().DeviceID()}, {"scope", request.scope}};
        if (!request.redirect.isEmpty())
            call["redirect_uri"] = request.redirect;
        // The request is captured by value, since the caller's may be gone when the answer
        // arrives. No grant means failure, and the empty object then adds nothing to the link.
        askSandbox(serviceUrl(client(service).hostKey, "/authorize"), call,
                   [service, request](const std::optional<QJsonObject>& grant) {
                       comeBack(service, request, grant ? Outcome::Success : Outcome::Failure,
                                grant.value_or(QJsonObject()));
                   });
        return;
    }
    if (request.kind != ClientRequest::Kind::Share)
        return comeBack(service, request, Outcome::Success);
    const QJsonObject share{
        {"call", "share"}, {"text", request.text}, {"imageBytes", static_cast<qint64>(request.image.size())}};
    postToSandbox(serviceUrl(client(service).hostKey, "/share"), share, [service, request](bool accepted) {
        comeBack(service, request, accepted ? Outcome::Success : Outcome::Failure);
    });
}

// A payment: WeChat comes to the front, so the app resigns active until it comes back, with the verdict or, when the
// reader just goes back, without one. A paid order is reported to the sandbox, which has the payment server credit
// it.
constexpr int kPayFailed = -1;
// Both codes equal those of the WeChat entry in client(), as they travel under the same name,
// errCode.
constexpr int kPayCancelled = -2;

// Without a code the app becomes active again but no link is posted; a web page's payment ends
// that way whatever its result. The foreground comes first, so that the app is active when the
// link reaches it.
void comeBackFromPay(const ClientRequest& request, std::optional<int> code) {
    if (request.fromWebPage)
        code.reset();
    after(kRoundTrip, processOwner(), [code] {
        LifeCycle::enterForeground();
        if (code)
            SystemEvents::kOpenLink.post(returnScheme(Service::WeChat) + "://pay?errCode=" + QString::number(*code));
    });
}

// Only a confirmed payment, code 0, reaches the sandbox. An empty optional also differs from 0, so
// a return without a verdict leaves early, as a failure and a cancellation do. A confirmed payment
// that the sandbox does not accept comes back as -1.
void settlePay(const ClientRequest& request, std::optional<int> code) {
    if (code != 0)
        return comeBackFromPay(request, code);
    QJsonObject payment = request.payRequest;
    payment["prepayId"] = request.prepayId;
    // A request that WeChat refuses, its signature included, fails there as the real program's does.
    postToSandbox(serviceUrl(client(Service::WeChat).hostKey, "/pay"), payment,
                  [request](bool accepted) { comeBackFromPay(request, accepted ? 0 : kPayFailed); });
}

void askToPay(const ClientRequest& request) {
    const QString name = localized("StringSocialSandboxName").arg(localized("StringSocialWeChat"));
    const QStringList verdicts{localized("StringSocialPayConfirm"), localized("StringSocialPayFail"),
                               localized("StringSocialPayReturn")};
    auto* sheet = new ActionSheet(localized("StringSocialPayTitle").arg(name) + "\n" +
                                      localized("StringSocialPayMessage").arg(request.prepayId),
                                  localized("StringCommonCancel"), {}, verdicts);
    sheet->setName("wechat.pay.sheet");
    sheet->setWindowLevel(WindowLevel::OtherProgram);
    // The choice is found by the button's title, so it does not depend on where the sheet places
    // its cancel button. A title outside the verdicts gives -1 from indexOf and counts as a
    // cancellation. The request is copied because takeWebPayment passes a temporary.
    sheet->onClicked(processOwner(), [sheet, verdicts, request](int index) {
        const qsizetype chosen = verdicts.indexOf(sheet->buttonTitles().value(index));
        settlePay(request, chosen == 0   ? std::optional(0)
                           : chosen == 1 ? std::optional(kPayFailed)
                           : chosen == 2 ? std::nullopt
                                         : std::optional(kPayCancelled));
    });
    sheet->show();
}

// The move to the background is undone in comeBackFromPay, so a new branch has to end there too,
// or the app stays inactive. The setting has one more value here: "none" comes back without a
// verdict. An unknown value counts as a failure.
void pay(const ClientRequest& request) {
    LifeCycle::enterBackground();
    const QString outcome = appConfig("standInOutcome");
    if (outcome.isEmpty())
        return askToPay(request);
    settlePay(request, outcome == "success"  ? std::optional(0)
                       : outcome == "none"   ? std::nullopt
                       : outcome == "cancel" ? std::optional(kPayCancelled)
                                             : std::optional(kPayFailed));
}

// The dialog names the sandbox, so that nobody takes it for the real program.
void ask(Service service, const ClientRequest& request) {
    const QString name = localized("StringSocialSandboxName").arg(localized(client(service).nameKey));
    QString title;
    QString message;
    QString confirm;
    switch (request.kind) {
    case ClientRequest::Kind::Authorise:
        title = localized("StringSocialAuthoriseTitle").arg(name);
        message = localized("StringSocialAuthoriseMessage").arg(name);
        confirm = localized("StringSocialAuthoriseAllow");
        break;
    case ClientRequest::Kind::Share:
        title = localized("StringSocialShareTitle").arg(name);
        message = request.text;
        confirm = localized("StringSocialShareSend");
        break;
    case ClientRequest::Kind::Pay:
        title = localized("StringSocialPayTitle").arg(name);
        message = localized("StringSocialPayMessage").arg(request.prepayId);
        confirm = localized("StringSocialPayConfirm");
        break;
    }
    message += "\n\n" + localized("StringSocialSandboxNote").arg(localized(client(service).nameKey));
    auto* dialog = new AlertView(title, message, localized("StringCommonCancel"), {confirm});
    // Button 1 is the confirming one. With any other index nothing is sent to the sandbox and the
    // app is told of a cancellation.
    dialog->onClicked(processOwner(), [service, request](int index) {
        if (index == 1)
            deliver(service, request);
        else
            comeBack(service, request, Outcome::Cancel);
    });
    dialog->show();
}

} // namespace

bool isInstalled(Service service) {
    return !appConfig(client(service).hostKey).isEmpty();
}

// An app id of 123 gives "tencent123" for QQ and "wb123" for Weibo, while WeChat's id is the
// scheme as it stands.
QString returnScheme(Service service) {
    switch (service) {
    case Service::QQ:
        return "tencent" + appConfig("qqAppID");
    case Service::Weibo:
        return "wb" + appConfig("weiboAppKey");
    case Service::WeChat:
        break;
    }
    return appConfig("weChatAppID");
}

bool takeWebPayment(const QString& link) {
    const QUrl url(link);
    const QString order = QUrlQuery(url).queryItemValue("prepayid");
    if (url.scheme() != "weixin" || url.host() != "wap" || order.isEmpty())
        return false;
    return send(Service::WeChat, {.kind = ClientRequest::Kind::Pay, .prepayId = order, .fromWebPage = true});
}

bool send(Service service, const ClientRequest& request) {
    if (!isInstalled(service))
        return false;
    if (request.kind == ClientRequest::Kind::Pay) {
        if (request.prepayId.isEmpty())
            return false;
        pay(request);
        return true;
    }
    // Refused before any dialog is shown, so the caller learns at once that no outcome will
    // follow.
    if (request.kind == ClientRequest::Kind::Share && service == Service::Weibo && request.accessToken.isEmpty())
        return false;

    const QString outcome = appConfig("standInOutcome");
    if (outcome.isEmpty())
        ask(service, request);
    else if (outcome == "success")
        deliver(service, request);
    else
        comeBack(service, request, outcome == "cancel" ? Outcome::Cancel : Outcome::Failure);
    return true;
}

} // namespace pelio::Social::StandIn
