#pragma once

#include "Handlers/Social/PLVShareObject.h"
#include "Handlers/Social/SocialNotifications.h"

class QJsonObject;

// Login, sharing and pay through QQ, Weibo and WeChat. A starter returns whether the service's client took the
// request; only then does an outcome follow, as one of SocialNotifications.h. Main thread only.
namespace pelio::Social {

// Offers a link from another program to every client. True when one of them took it.
bool handleOpenURL(const QString& url);

bool isMobileQQInstalled();
bool isQZoneInstalled();
bool loginWithQQOpenAPI();
// To QZone. Refused without an image.
bool shareWithQQOpenAPI(const PLVShareObject& share);

bool isWeiBoInstalled();
bool loginWithWeiBoOpenAPI();
bool shareWithWeiBoOpenAPI(const PLVShareObject& share);

bool isWeiXinInstalled();
bool loginWithWeiXinOpenAPI();
// To a chat, or else to the timeline.
bool shareWithWeiXinOpenAPI(const PLVShareObject& share, bool toChat);
// What a client was last given to share.
const PLVShareObject& lastSharedObject();
// `order` is the product server's: "partnerId", "prepayId", "package", "nonceStr", "timestamp" and "sign".
bool rechargeWithWechatPayAPI(const QJsonObject& order);

} // namespace pelio::Social
