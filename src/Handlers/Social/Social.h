#pragma once

#include "Handlers/Social/PLVShareObject.h"
#include "Handlers/Social/SocialNotifications.h"

#include <QByteArray>
#include <QSizeF>

#include <optional>

class QJsonObject;

// Login, sharing and pay through QQ, Weibo and WeChat. A starter returns whether the service's client took the
// request; only then does an outcome follow, as one of SocialNotifications.h. Main thread only.
namespace pelio::Social {

// Offers a link from another program to every client. True when one of them took it. A login's answer is taken only
// while this process waits for one from that service.
bool handleOpenURL(const QString& url);

bool isMobileQQInstalled();
bool isQZoneInstalled();
bool loginWithQQOpenAPI();
// To QZone. Refused without an image.
bool shareWithQQOpenAPI(const PLVShareObject& share);
// Trimmed of white space; "_" when nothing is left, since QZone refuses an empty field.
QString triemQQShareString(const QString& text);

bool isWeiBoInstalled();
bool loginWithWeiBoOpenAPI();
// Asks for an authorisation first when no token is known, and shortens the address when one is.
bool shareWithWeiBoOpenAPI(const PLVShareObject& share);
// The text of a Weibo post: title, content and address, one blank apart. The short address wins when there is one.
QString weiboShareText(const PLVShareObject& share, const QString& shortUrl = {});

bool isWeiXinInstalled();
bool loginWithWeiXinOpenAPI();
// To a chat, or else to the timeline.
bool shareWithWeiXinOpenAPI(const PLVShareObject& share, bool toChat);
// Within `limit`, keeping the aspect ratio; an image that fits is returned as it is.
QImage thumbImageWithImage(const QImage& image, QSizeF limit);
// `order` is the product server's: "partnerId", "prepayId", "package", "nonceStr", "timestamp" and "sign". False when
// the client refused it; then no pay notification follows.
bool rechargeWithWechatPayAPI(const QJsonObject& order);
// A web page's link to WeChat's payment, which WeChat settles with the page's own server: no pay notification follows.
// False when WeChat is not there to take it.
bool payWebPageWithWechat(const QString& link);

// The payment module's scrambling of its parameters and replies. None when the text cannot be scrambled or read.
std::optional<QByteArray> sdkM9EncodeDataWithOrg(const QByteArray& data);
std::optional<QByteArray> sdkM9DecodeDataWithOrg(const QByteArray& data);

// The address of a path on a service whose host is the setting `hostKey`: https unless the setting names a scheme.
// Empty while the setting is.
QString serviceUrl(const QString& hostKey, const QString& path);

} // namespace pelio::Social
