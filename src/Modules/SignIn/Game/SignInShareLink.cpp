/*
 * Builds two strings for a prize: the address of its share page and the app command that opens a
 * page. Both pass outside text through one percent-encoding helper before it is joined to the
 * fixed parts.
 */
#include "Modules/SignIn/Game/SignInShareLink.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "Platform/System/Resources.h"

#include <QJsonDocument>
#include <QUrl>

namespace pelio {

namespace {

// Everything but letters, digits and "-._~", so "/", ":", "&" and "=" inside a value are escaped too.
QString encoded(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// A prize with its own picture gives 0 whatever its type. Without one, type 2 gives 2, but type 3
// gives 4 and unknown types fall back to 0.
int pictureKind(const PLVWardListEntity& prize) {
    if (!prize.imgUrl.isEmpty())
        return 0;
    switch (prize.prizeTypeEnum) {
    case 1:
        return 1;
    case 2:
        return 2;
    case 3:
        return 4;
    default:
        return 0;
    }
}

} // namespace

QString signInShareLink(const PLVWardListEntity& prize) {
    const QString host = PLVAppInfoManager::sharedInstance().signInShareHost();
    // Without a share host there is no link, and the caller gets an empty string.
    if (host.isEmpty())
        return {};
    const QString title = localized("StringSigninGiftNormalTitlePrefix") + prize.comment;
    QString path = QString("t/%1/pt/%2").arg(encoded(title)).arg(pictureKind(prize));
    if (!prize.imgUrl.isEmpty())
        path += "/u/" + encoded(prize.imgUrl);
    return host + path;
}

QString signInWebPageCommand(const QString& url) {
    const QByteArray json = QJsonDocument(QJsonObject{{"url", url}}).toJson(QJsonDocument::Compact);
    return "vadavizudid://internal?module=bookstore&action=openwebview&params=" + encoded(QString::fromUtf8(json)) +
           "&minver=2.5.0.0";
}

} // namespace pelio
