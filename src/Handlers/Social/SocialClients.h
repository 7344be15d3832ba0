#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// Stand-ins for the clients of QQ, Weibo and WeChat, which do not run on this platform. Each plays the other program
// against its service's sandbox on the local server: it asks the reader in a dialog that says it is the sandbox, hands
// a share to the sandbox, and then comes back to the app with a link, as the real client would, so that the answer
// arrives through Social::handleOpenURL. A client counts as installed only while its service's API address is set,
// which only the local server does; elsewhere, as on a desktop without these programs, none is there. The setting
// "standInOutcome" ("success", "cancel" or "failure") answers without a dialog.
namespace pelio::Social {

enum class Service { QQ, Weibo, WeChat };

struct ClientRequest {
    enum class Kind { Authorise, Share, Pay };
    Kind kind = Kind::Authorise;
    // Comes back unchanged with a WeChat authorisation.
    QString state;
    // What an authorisation asks to be allowed, in the service's own words, and where Weibo sends the grant.
    QString scope;
    QString redirect;
    // What the dialog shows of a share.
    QString text;
    QByteArray image;
    // The app's Weibo token: that client posts only for an app that the user has authorised.
    QString accessToken;
    // A pay request names its order; the app's own carries the payment server's whole signed request, which WeChat
    // checks before it takes any money.
    QString prepayId;
    QJsonObject payRequest;
    // A web page's payment: its verdict goes to the page's own server, and the client comes back without one.
    bool fromWebPage = false;
};

namespace StandIn {

bool isInstalled(Service service);
// False when the client refuses the request; nothing comes back then.
bool send(Service service, const ClientRequest& request);
// The scheme of the links by which the client comes back: derived from the app's id with that service.
QString returnScheme(Service service);
// A web page's link to WeChat's payment ("weixin://wap/pay?...&prepayid=..."): false when the client is not there or
// the link names no order, as then nothing takes it.
bool takeWebPayment(const QString& link);

} // namespace StandIn

} // namespace pelio::Social
