// The one bridge to the QQ, Weibo and WeChat clients: it starts logins, shares and payments, takes the links by which
// the clients come back, completes a login by fetching the profile, and tells the outcome by notification.
#include "Handlers/Social/Social.h"

#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/PLVCommonUtility.h"
#include "Handlers/Social/SocialClients.h"
#include "Platform/System/SecretStore.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QRandomGenerator>
#include <QUrlQuery>

namespace pelio::Social {

namespace {

const QString kWeiboTokenKey = "kCachedAnyUserSinaAccessToken";
// The size at which the thumbnail loop stops early. It is a goal and not a guarantee, as the last
// encoding is sent even when larger.
constexpr qsizetype kThumbnailBytes = 32000;
constexpr int kThumbnailEncodings = 4;
const QSizeF kThumbnailLimit{150, 150};

// Decides what an accepted authorisation leads to, a profile fetch or the waiting share, and
// whether a refused one is announced.
enum class WeiboMode { Share = 0, Login = 1 };

// What this process is waiting for. A login's answer counts only while its service is awaited, so that another
// program cannot log the reader in to an account of its choosing.
struct Bridge {
    bool qqAwaited = false;
    bool weiboAwaited = false;
    bool weChatAwaited = false;
    // The random value sent with the latest WeChat login, empty when none is awaited.
    QString weChatState;
    WeiboMode weiboMode = WeiboMode::Login;
    // A Weibo share held back until its authorisation is answered. Any awaited answer takes it
    // out, accepted or not.
    std::optional<PLVShareObject> pendingShare;
    // The token received in this process. It is empty after a launch until an answer brings one,
    // and the stored copy serves meanwhile.
    QString weiboToken;
};

Bridge& bridge() {
    static Bridge instance;
    return instance;
}

// A GET on an outside service. Its address carries secrets and tokens, so neither it nor the error's text, which may
// repeat it, goes anywhere. Without the service's host nothing is sent, and the answer is a failure.
void fetch(const QString& hostKey, const QString& path, const RequestParams& params,
           std::function<void(const Result<QJsonObject>&)> completion) {
    const QString url = serviceUrl(hostKey, path);
    if (url.isEmpty()) {
        // Delayed even with no wait time, so that the caller's completion does not run before this
        // function has returned.
        after(0ms, processOwner(), [completion] { completion(Error{}); });
        return;
    }
    PLVNetWorkManager::getJson(url, params, processOwner(), [completion](const Result<QJsonObject>& answer) {
        // Keeps the error's code and replaces its text with an empty one.
        completion(answer ? answer : Result<QJsonObject>(Error{answer.error().code, {}}));
    });
}

// The account is kept as the token that its service issued for it, which names it and which the account server checks
// at the login.
void storeProfile(const QString& nickName, const QString& figureURL, const QString& accountToken) {
    PLVUserManager& users = PLVUserManager::sharedInstance();
    users.user().nickName = nickName;
    users.user().figureURL = figureURL;
    users.setAccessToken(accountToken);
    // Posted last, so that a listener reading the user finds the new name, picture and token in
    // place.
    kUpdateThirdUserinfo.post();
}

QString text(const QJsonObject& object, const QString& key) {
    return object.value(key).toString();
}

QString firstNonEmpty(const QString& first, const QString& second) {
    return first.isEmpty() ? second : first;
}

// Reads a numeric result from a returning link. A missing or unreadable number becomes -1 and so
// cannot pass for the success code 0.
int resultCode(const QUrlQuery& query, const QString& name) {
    bool isNumber = false;
    const int code = query.queryItemValue(name).toInt(&isNumber);
    return isNumber ? code : -1;
}

// The clients differ in their code for a cancelled share, so the caller names it: with -4 given, 0
// is a success, -4 a cancel and -3 a failure.
void postShareResult(int code, int cancelled) {
    (code == 0 ? kShareSuccess : code == cancelled ? kShareCancel : kShareFail).post();
}

QString randomState() {
    // Two 64-bit words from the system's random source, written in hexadecimal without padding, so
    // the length varies up to 32 digits.
    quint64 words[2];
    QRandomGenerator::system()->fillRange(words);
    return QString::number(words[0], 16) + QString::number(words[1], 16);
}

// A quality of -1 leaves the choice to Qt. If the image cannot be written, the result is not
// reported and the bytes may be empty.
QByteArray encoded(const QImage& image, const char* format, int quality = -1) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return data;
}

// ---- QQ

void fetchQQProfile(const QString& token, const QString& openId) {
    fetch("qqApiHost", "/user/get_simple_userinfo",
          {{"access_token", token}, {"openid", openId}, {"oauth_consumer_key", appConfig("qqAppID")}},
          [token](const Result<QJsonObject>& reply) {
              // "ret" is 0 only for a profile; anything else leaves the user as they were.
              if (!reply || reply->value("ret").toInt(-1) != 0)
                  return kFailedGetThirdUserinfo.post();
              storeProfile(text(*reply, "nickname"), text(*reply, "figureurl_qq_2"), token);
          });
}

bool qqReply(const QString& kind, const QUrlQuery& query) {
    if (kind == "share") {
        postShareResult(resultCode(query, "result"), -4);
        return true;
    }
    // The kind is tested first, so a link of another kind leaves the wait alone. The exchange ends
    // the wait as it reads it, so a second answer to the same login is not taken.
    if (kind != "auth" || !std::exchange(bridge().qqAwaited, false))
        return false;
    const QString token = query.queryItemValue("access_token");
    const QString openId = query.queryItemValue("openid");
    if (resultCode(query, "result") != 0 || token.isEmpty() || openId.isEmpty()) {
        kQQLoginFail.post();
        return true;
    }
    fetchQQProfile(token, openId);
    // Tells only that QQ accepted the login. The profile's outcome is told separately, by the
    // update or the failure notification.
    kQQLoginSuccess.post();
    return true;
}

// ---- Weibo

void updateSinaToken(const QString& token) {
    // A share's answer may come without a token, and that must not wipe the one already held in
    // memory and in the store.
    if (token.isEmpty())
        return;
    bridge().weiboToken = token;
    SecretStore::setValue(kWeiboTokenKey, token);
}

QString storedSinaToken() {
    return SecretStore::value(kWeiboTokenKey);
}

bool authoriseWeibo(WeiboMode mode) {
    bridge().weiboMode = mode;
    const QString redirect = appConfig("weiboRedirectURL");
    if (redirect.isEmpty())
        return false;
    const bool sent =
        StandIn::send(Service::Weibo, {.kind = ClientRequest::Kind::Authorise, .scope = "all", .redirect = redirect});
    // A failed attempt does not end the wait for an earlier request that did go out.
    bridge().weiboAwaited = bridge().weiboAwaited || sent;
    return sent;
}

bool doShareWithWeiBoOpenAPI(const PLVShareObject& share, const QString& shortUrl) {
    bridge().weiboMode = WeiboMode::Share;
    ClientRequest request{.kind = ClientRequest::Kind::Share, .text = weiboShareText(share, shortUrl)};
    if (!share.shareImage.isNull())
        request.image = encoded(share.shareImage, "PNG");
    // The token in memory goes first, as it is the latest one received. With neither copy present
    // the share is still sent, with an empty token.
    request.accessToken = firstNonEmpty(bridge().weiboToken, storedSinaToken());
    return StandIn::send(Service::Weibo, request);
}

void autoUseSinaUrl(const QString& longUrl, const QString& token, std::function<void(const QString&)> complete) {
    // With nothing to shorten or no token, the completion runs at once, inside this call.
    // Otherwise it runs when the service has answered.
    if (longUrl.isEmpty() || token.isEmpty())
        return complete({});
    fetch("weiboApiHost", "/2/short_url/shorten.json", {{"access_token", token}, {"url_long", longUrl}},
          [complete](const Result<QJsonObject>& reply) {
              // A failed request, a missing list and an empty list all end as an empty object, and
              // so as an empty short link.
              const QJsonObject first = reply ? reply->value("urls").toArray().first().toObject() : QJsonObject{};
              complete(text(first, "url_short"));
          });
}

void tryToUseWeiboShortUrlAndShare(const PLVShareObject& share, const QString& token,
                                   std::function<void(const QString&, bool)> complete) {
    bridge().pendingShare.reset();
    autoUseSinaUrl(share.shareURL, token, [share, complete](const QString& shortUrl) {
        const bool sent = !shortUrl.isEmpty() && doShareWithWeiBoOpenAPI(share, shortUrl);
        // Both values are handed on, so that the caller can tell a link that could not be
        // shortened, which may mean a stale token, from a client that did not take the share.
        complete(shortUrl, sent);
    });
}

void fetchWeiboProfile(const QString& userId, const QString& token) {
    fetch("weiboApiHost", "/2/users/show.json", {{"uid", userId}, {"access_token", token}},
          [token](const Result<QJsonObject>& reply) {
              // A reply without any name counts as a failed profile, which leaves the user as they
              // were.
              const QString name = reply ? firstNonEmpty(text(*reply, "screen_name"), text(*reply, "name")) : "";
              if (name.isEmpty())
                  return kFailedGetThirdUserinfo.post();
              storeProfile(name, firstNonEmpty(text(*reply, "avatar_large"), text(*reply, "profile_image_url")), token);
          });
}

bool weiboReply(const QString& kind, const QUrlQuery& query) {
    Bridge& state = bridge();
    if (kind == "share") {
        state.pendingShare.reset();
        updateSinaToken(query.queryItemValue("access_token"));
        postShareResult(resultCode(query, "status"), -1);
        return true;
    }
    if (kind != "auth" || !std::exchange(state.weiboAwaited, false))
        return false;

    // Taken out before the answer is judged, so that a refused authorisation drops the share as
    // well and a later login cannot send it.
    const std::optional<PLVShareObject> share = std::exchange(state.pendingShare, std::nullopt);
    const QString userId = query.queryItemValue("uid");
    const QString token = query.queryItemValue("access_token");
    if (resultCode(query, "status") != 0 || userId.isEmpty() || token.isEmpty()) {
        // A share that needed this authorisation is dropped quietly; the share panel is still there to try again.
        if (state.weiboMode == WeiboMode::Login)
            kWBLoginFailed.post();
        return true;
    }
    // Must come before the share below, which reads its token from the bridge and not from its
    // arguments.
    updateSinaToken(token);
    kWBLoginSuccess.post();
    if (state.weiboMode == WeiboMode::Login)
        fetchWeiboProfile(userId, token);
    else if (share)
        tryToUseWeiboShortUrlAndShare(*share, token, [](const QString&, bool sent) {
            if (!sent)
                kShareFail.post();
        });
    return true;
}

// ---- WeChat

void fetchWeChatProfile(const QString& code) {
    // The first of two steps: the one-time code is exchanged for a token and an open id, and these
    // two then fetch the profile.
    const RequestParams exchange{{"appid", appConfig("weChatAppID")},
                                 {"secret", appConfig("weChatAppSecret")},
                                 {"code", code},
                                 {"grant_type", "authorization_code"}};
    fetch("weChatApiHost", "/sns/oauth2/access_token", exchange, [](const Result<QJsonObject>& grant) {
        const QString openId = grant ? text(*grant, "openid") : "";
        const QString token = grant ? text(*grant, "access_token") : "";
        if (openId.isEmpty() || token.isEmpty())
            return kFailedGetThirdUserinfo.post();
        fetch("weChatApiHost", "/sns/userinfo", {{"access_token", token}, {"openid", openId}},
              [token](const Result<QJsonObject>& profile) {
                  if (!profile)
                      return kFailedGetThirdUserinfo.post();
                  storeProfile(text(*profile, "nickname"), text(*profile, "headimgurl"), token);
              });
    });
}

bool weChatReply(const QString& kind, const QUrlQuery& query) {
    const int code = resultCode(query, "errCode");
    if (kind == "share") {
        postShareResult(code, -2);
        return true;
    }
    if (kind == "pay") {
        (code == 0 ? kThirdPartyPaySuccess : code == -2 ? kThirdPartyPayCancel : kThirdPartyPayFail).post();
        return true;
    }
    // The state is new for every request, so an answer that does not repeat it was not meant for this one.
    Bridge& state = bridge();
    // An answer with the wrong state leaves the wait and the expected state untouched, so the
    // right answer can still arrive after it.
    if (kind != "auth" || !state.weChatAwaited || query.queryItemValue("state") != state.weChatState)
        return false;
    state.weChatAwaited = false;
    state.weChatState.clear();
    const QString grantCode = query.queryItemValue("code");
    if (code != 0 || grantCode.isEmpty()) {
        kWXLoginFailed.post();
        return true;
    }
    kWXLoginSuccess.post();
    fetchWeChatProfile(grantCode);
    return true;
}

} // namespace

QString serviceUrl(const QString& hostKey, const QString& path) {
    QString host = appConfig(hostKey).trimmed();
    // The path brings its own leading slash, so any at the end of the host are cut off. A host
    // given with a scheme keeps it, and one without gets the secure one.
    while (host.endsWith('/'))
        host.chop(1);
    if (host.isEmpty())
        return {};
    if (!host.contains("://"))
        host.prepend("https://");
    return host + path;
}

bool handleOpenURL(const QString& url) {
    const QUrl link(url, QUrl::StrictMode);
    if (!link.isValid() || link.scheme().isEmpty())
        return false;
    // The kind of answer sits where a link has its host: one with "auth" there is a login's
    // answer, and its query holds the values.
    const QString kind = link.host();
    const QUrlQuery query(link);
    bool taken = false;
    // Every client is offered the link, as each decides by its own scheme.
    if (link.scheme() == StandIn::returnScheme(Service::QQ).toLower())
        taken = qqReply(kind, query) || taken;
    // QUrl gives the scheme in lower case, hence the lowered comparison. The call stands before
    // the "or", so it runs even when the link has already been taken.
    if (link.scheme() == StandIn::returnScheme(Service::Weibo).toLower())
        taken = weiboReply(kind, query) || taken;
    if (link.scheme() == StandIn::returnScheme(Service::WeChat).toLower())
        taken = weChatReply(kind, query) || taken;
    return taken;
}

// ---- QQ

bool isMobileQQInstalled() {
    return StandIn::isInstalled(Service::QQ);
}

bool isQZoneInstalled() {
    return StandIn::isInstalled(Service::QQ);
}

bool loginWithQQOpenAPI() {
    const bool sent =
        StandIn::send(Service::QQ, {.kind = ClientRequest::Kind::Authorise, .scope = "get_simple_userinfo,add_share"});
    bridge().qqAwaited = bridge().qqAwaited || sent;
    return sent;
}

QString triemQQShareString(const QString& text) {
    const QString trimmed = text.trimmed();
    // A blank field becomes an underscore, so that the shared text has three filled lines whatever
    // is missing.
    return trimmed.isEmpty() ? "_" : trimmed;
}

bool shareWithQQOpenAPI(const PLVShareObject& share) {
    // A share without an image is refused here and nothing is sent.
    if (share.shareImage.isNull())
        return false;
    const QString text = QStringList{triemQQShareString(share.title), triemQQShareString(share.content),
                                     triemQQShareString(share.shareURL)}
                             .join('\n');
    return StandIn::send(
        Service::QQ,
        {.kind = ClientRequest::Kind::Share, .text = text, .image = encoded(share.shareImage, "JPEG", 100)});
}

// ---- Weibo

bool isWeiBoInstalled() {
    return StandIn::isInstalled(Service::Weibo);
}

bool loginWithWeiBoOpenAPI() {
    return authoriseWeibo(WeiboMode::Login);
}

// Joins the filled parts with spaces and prefers the short link: the title "A", no content and the
// link "u" give "A u".
QString weiboShareText(const PLVShareObject& share, const QString& shortUrl) {
    QStringList parts;
    for (const QString& part : {share.title, share.content, firstNonEmpty(shortUrl, share.shareURL)})
        if (!part.isEmpty())
            parts.append(part);
    return parts.join(' ');
}

bool shareWithWeiBoOpenAPI(const PLVShareObject& share) {
    // The direct share comes first, with the long link. The token and the short link matter only
    // when the client did not take it.
    if (doShareWithWeiBoOpenAPI(share, {}))
        return true;

    Bridge& state = bridge();
    // Remembered for the answer below, because only a token from the store is worth a new
    // authorisation. One from this process that fails ends in a failed share.
    const bool fromStorage = state.weiboToken.isEmpty();
    const QString token = fromStorage ? storedSinaToken() : state.weiboToken;
    if (token.isEmpty()) {
        if (!authoriseWeibo(WeiboMode::Share))
            return false;
        // Held until the answer comes back through handleOpenURL. True here means that the share
        // is under way, not that it was sent.
        state.pendingShare = share;
        return true;
    }
    tryToUseWeiboShortUrlAndShare(share, token, [share, fromStorage](const QString& shortUrl, bool sent) {
        // A stored token may have run out: ask once for a fresh one.
        if (shortUrl.isEmpty() && fromStorage) {
            bridge().weiboToken.clear();
            if (authoriseWeibo(WeiboMode::Share)) {
                bridge().pendingShare = share;
                return;
            }
        }
        // Reached when no fresh authorisation was started. A share that was sent stays silent
        // here, as its result comes with the client's link.
        if (!sent)
            kShareFail.post();
    });
    return true;
}

// ---- WeChat

bool isWeiXinInstalled() {
    return StandIn::isInstalled(Service::WeChat);
}

bool loginWithWeiXinOpenAPI() {
    const QString state = randomState();
    if (!StandIn::send(Service::WeChat,
                       {.kind = ClientRequest::Kind::Authorise, .state = state, .scope = "snsapi_userinfo"}))
        return false;
    // The wait and its state change only after a successful send, so a failed attempt leaves an
    // earlier login able to finish.
    bridge().weChatAwaited = true;
    bridge().weChatState = state;
    return true;
}

QImage thumbImageWithImage(const QImage& image, QSizeF limit) {
    const QSizeF size = image.size();
    if (size.width() <= limit.width() && size.height() <= limit.height())
        return image;
    QSizeF fitted;
    // The wider shape is bound by the width, the other by the height. Within 150 by 150, an image
    // of 300 by 200 becomes 150 by 100, and one of 200 by 400 becomes 75 by 150.
    if (size.width() / size.height() > limit.width() / limit.height())
        fitted = {limit.width(), limit.width() / size.width() * size.height()};
    else
        fitted = {limit.height() / size.height() * size.width(), limit.height()};
    QImage scaled(fitted.toSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and rounding to whole pixels can leave an edge that the
    // drawing does not fully cover.
    scaled.fill(Qt::transparent);
    QPainter painter(&scaled);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(), fitted), image);
    return scaled;
}

bool shareWithWeiXinOpenAPI(const PLVShareObject& share, bool toChat) {
    ClientRequest request{.kind = ClientRequest::Kind::Share,
                          .text = QStringList{share.title, share.content, share.shareURL}.join('\n')};
    if (!share.shareImage.isNull()) {
        // Each try at 0.8 times the quality before, until it is small enough or four have been made.
        const QImage thumbnail = thumbImageWithImage(share.shareImage, kThumbnailLimit);
        double quality = 1.0;
        // The qualities come out as 100, 80, 64 and 51. When none fits, the last and smallest try
        // stays in the request.
        for (int encoding = 0; encoding < kThumbnailEncodings; ++encoding, quality *= 0.8) {
            request.image = encoded(thumbnail, "JPEG", static_cast<int>(quality * 100));
            if (request.image.size() <= kThumbnailBytes)
                break;
        }
    }
    // The scene: a chat, or the timeline.
    request.state = toChat ? "0" : "1";
    // In a share the state field carries the scene, while the state awaited for a login stays in
    // the bridge and is not touched.
    return StandIn::send(Service::WeChat, request);
}

bool rechargeWithWechatPayAPI(const QJsonObject& order) {
    if (order.isEmpty())
        return false;
    // The whole order goes along with its prepay id, which is empty if the order has none. The
    // outcome comes back as a "pay" link.
    return StandIn::send(
        Service::WeChat,
        {.kind = ClientRequest::Kind::Pay, .prepayId = order.value("prepayId").toString(), .payRequest = order});
}

bool payWebPageWithWechat(const QString& link) {
    return StandIn::takeWebPayment(link);
}

std::optional<QByteArray> sdkM9EncodeDataWithOrg(const QByteArray& data) {
    // The bytes are read as UTF-8 text, so binary data would not survive the way there and back. A
    // failed conversion is passed on as no value.
    const std::optional<QString> scrambled = PLVCommonUtility::strM9Encrypt(QString::fromUtf8(data));
    return scrambled ? std::optional(scrambled->toUtf8()) : std::nullopt;
}

std::optional<QByteArray> sdkM9DecodeDataWithOrg(const QByteArray& data) {
    const std::optional<QString> text = PLVCommonUtility::dataM9Dencrypt(data);
    return text ? std::optional(text->toUtf8()) : std::nullopt;
}

} // namespace pelio::Social
