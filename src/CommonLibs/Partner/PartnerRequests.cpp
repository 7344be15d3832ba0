#include "CommonLibs/Partner/PartnerRequests.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Partner/PLVMiguUtil.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Json.h"
#include "CommonLibs/Utilities/Text.h"

#include <QHash>
#include <QJsonDocument>

namespace pelio {
namespace {

using namespace Qt::StringLiterals;

QHash<QString, QString>& tokensByUser() {
    static QHash<QString, QString> tokens;
    return tokens;
}

QString uploadSign(const RequestParams& values) {
    RequestParams signed_;
    for (const auto& [key, value] : values.asKeyValueRange())
        if (!value.isEmpty())
            signed_[key] = value;
    signed_[u"resEncryptType"_s] = u"1"_s;
    return PLVCustomRequest::requestSignParamOnlyValue(signed_, appConfig(u"signPartnerUpload"_s));
}

} // namespace

QString PLVMiguToken::current() {
    return tokensByUser().value(PLVUserManager::sharedInstance().userId());
}

void PLVMiguToken::set(const QString& userId, const QString& token) {
    if (token.isEmpty())
        tokensByUser().remove(userId);
    else
        tokensByUser().insert(userId, token);
}

void PLVMiguToken::set(const QString& token) {
    set(PLVUserManager::sharedInstance().userId(), token);
}

QString partnerIdInAddress(const QString& id) {
    return urlEncoded(id);
}

std::optional<QJsonObject> cleanedPartnerJson(const QByteArray& body) {
    QString text = QString::fromUtf8(body);
    text.removeIf([](QChar c) {
        return c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    });
    return parseJsonObject(text.toUtf8());
}

std::optional<RequestParams> PLVMiguRoadRequest::requestArgumentForEncrypt() const {
    // The partner's pages know nothing of the product's scrambling markers.
    if (isPartnerRoad())
        return requestArgument();
    return PLVCustomRequest::requestArgumentForEncrypt();
}

// Token.

PLVMiguBindRequest::PLVMiguBindRequest(std::optional<QString> userId)
    : PLVMiguRoadRequest(PLVRequestBusinessType::Account), mUserId(std::move(userId)), mClientId(PLVMiguUtil::kAppKey),
      mRedirectUri(PLVMiguUtil::mobileSiteUrl()), mAppSecret(appConfig(u"partnerClientSecret"_s)),
      mCm(PLVMiguUtil::kChannelCode) {
    setShouldIgnoreFilters(true);
}

QString PLVMiguBindRequest::userID() const {
    if (!mUserId || mUserId->isEmpty())
        return {};
    if (!isPartnerRoad())
        return *mUserId;
    return md5HexString(*mUserId) + md5HexString(appConfig(u"partnerAccountKey"_s));
}

QString PLVMiguBindRequest::code() const {
    return md5HexString(u"client_id="_s + mClientId + u"&client_secret="_s + mAppSecret + u"&redirect_uri="_s +
                        mRedirectUri + u"&grant_type=authorization_3rdcode&e_c="_s + mCm + u"&e_uid="_s + userID() +
                        u"&e_ca=MD5"_s);
}

QString PLVMiguBindRequest::requestUrl() const {
    if (isPartnerRoad())
        return PLVMiguUtil::miguTokenRootUrl() + u"/sso/token4sdk"_s;
    return u"/appapi/ppuser/ios/ppuser_app_bind_migu.php"_s;
}

PLVRequestMethod PLVMiguBindRequest::requestMethod() const {
    return isPartnerRoad() ? PLVRequestMethod::Post : PLVRequestMethod::Get;
}

RequestParams PLVMiguBindRequest::requestArgument() const {
    // The partner's token service takes its own fields and nothing of ours.
    if (isPartnerRoad())
        return {{u"client_id"_s, mClientId},
                {u"redirect_uri"_s, mRedirectUri},
                {u"grant_type"_s, u"authorization_3rdcode"_s},
                {u"code"_s, code()},
                {u"e_c"_s, mCm},
                {u"e_uid"_s, userID()},
                {u"e_ca"_s, u"MD5"_s}};
    // The token spends the reader's partner balance, so our server hands it only to the device that shows the whole
    // login, as the money requests do: the user, the device and the serial of its login. The client secret and the
    // account key ship with the app and prove nobody.
    if (!mUserId || mUserId->isEmpty())
        return {};
    const PLVAppSettings& settings = PLVAppSettings::sharedInstance();
    return {{u"user_id"_s, *mUserId}, {u"imei"_s, settings.DeviceID()}, {u"sn"_s, settings.simulatedSN()}};
}

std::optional<QJsonObject> PLVMiguBindRequest::responseBusinessObject() const {
    auto reply = PLVMiguRoadRequest::responseBusinessObject();
    if (!reply || !reply->value("access_token"_L1).isString())
        return std::nullopt;
    return reply;
}

// Balance.

PLVMiguUserInfoRequest::PLVMiguUserInfoRequest(std::optional<QString> accessToken)
    : PLVMiguRoadRequest(PLVRequestBusinessType::Spend), mAccesstoken(std::move(accessToken)),
      mAppKey(PLVMiguUtil::kAppKey), mRedirectUri(PLVMiguUtil::mobileSiteUrl()), mCm(PLVMiguUtil::kChannelCode),
      mAppSecret(appConfig(u"partnerClientSecret"_s)) {}

QString PLVMiguUserInfoRequest::requestUrl() const {
    if (isPartnerRoad())
        return PLVMiguUtil::miguRootUrl() + u"/r/p/myspacedata.jsp?vt=9"_s;
    return u"/iosapi/tivlar/space"_s;
}

PLVRequestMethod PLVMiguUserInfoRequest::requestMethod() const {
    return isPartnerRoad() ? PLVRequestMethod::Get : PLVRequestMethod::Post;
}

RequestParams PLVMiguUserInfoRequest::requestArgument() const {
    if (!isPartnerRoad())
        return {{u"token"_s, PLVMiguToken::current()}};
    RequestParams params;
    const auto session = PLVMiguUtil::staticUserSessionDictionary(PLVMiguToken::current());
    for (const auto& [key, value] : session.value_or(QVariantMap()).asKeyValueRange())
        params[key] = value.toString();
    return params;
}

// Catalogue.

std::shared_ptr<PLVMiguCatalogRequest> PLVMiguCatalogRequest::create(const QString& partnerBookId) {
    if (partnerBookId.isEmpty())
        return nullptr;
    std::shared_ptr<PLVMiguCatalogRequest> request(new PLVMiguCatalogRequest);
    request->bookID = partnerBookId;
    return request;
}

QString PLVMiguCatalogRequest::requestUrl() const {
    if (isPartnerRoad())
        return PLVMiguUtil::miguRootUrl() +
               u"/r/p/catalogdata.jsp?bid=%1&orderType=asc&page=1&pageSize=100000&vt=9"_s.arg(
                   partnerIdInAddress(bookID));
    return u"/iosapi/bookmigu/chapterlist"_s;
}

PLVRequestMethod PLVMiguCatalogRequest::requestMethod() const {
    return isPartnerRoad() ? PLVRequestMethod::Get : PLVRequestMethod::Post;
}

RequestParams PLVMiguCatalogRequest::requestArgument() const {
    if (isPartnerRoad())
        return {};
    return {{u"bid"_s, bookID}, {u"orderType"_s, u"asc"_s}, {u"page"_s, u"1"_s}, {u"pageSize"_s, u"100000"_s}};
}

std::optional<QJsonObject> PLVMiguCatalogRequest::responseBusinessObject() const {
    auto reply = cleanedPartnerJson(response().body);
    if (!reply || !reply->value("chapterList"_L1).isArray())
        return std::nullopt;
    return reply;
}

std::optional<QJsonArray> PLVMiguCatalogRequest::chapterList() const {
    const auto reply = responseBusinessObject();
    if (!reply)
        return std::nullopt;
    return reply->value("chapterList"_L1).toArray();
}

// Chapter page.

std::shared_ptr<PLVMiguCharpterRequest> PLVMiguCharpterRequest::create(const QString& partnerBookId,
                                                                       const QString& chapterId) {
    if (partnerBookId.isEmpty() || chapterId.isEmpty() || !PLVMiguUtil::staticUserSessionURL(PLVMiguToken::current()))
        return nullptr;
    std::shared_ptr<PLVMiguCharpterRequest> request(new PLVMiguCharpterRequest);
    request->bookID = partnerBookId;
    request->chapterID = chapterId;
    request->setShouldIgnoreFilters(request->isPartnerRoad());
    return request;
}

bool PLVMiguCharpterRequest::isPartnerRoad() const {
    return PLVAppInfoManager::sharedInstance().useMiguContentServer();
}

QString PLVMiguCharpterRequest::requestUrl() const {
    if (isPartnerRoad())
        return PLVMiguUtil::miguRootUrl() +
               u"/r/%1/%2/index.htm?page=1&vt=9&%3"_s.arg(
                   partnerIdInAddress(bookID), partnerIdInAddress(chapterID),
                   PLVMiguUtil::staticUserSessionURL(PLVMiguToken::current()).value_or(QString()));
    return u"/iosapi/chaptermigu/content"_s;
}

RequestParams PLVMiguCharpterRequest::requestArgument() const {
    if (isPartnerRoad())
        return {};
    return {
        {u"bookId"_s, bookID}, {u"chapterId"_s, chapterID}, {u"page"_s, u"1"_s}, {u"token"_s, PLVMiguToken::current()}};
}

std::optional<PLVMiguChapterPage> PLVMiguCharpterRequest::chapterPage() const {
    const auto reply = cleanedPartnerJson(response().body);
    if (!reply)
        return std::nullopt;
    const bool isQuestion = !reply->value("orderUrl"_L1).toString().isEmpty() &&
                            !reply->value("verifyCodePicUrl"_L1).toString().isEmpty() &&
                            reply->value("answerList"_L1).isArray();
    if (isQuestion)
        if (auto question = PLVMiguVerifyCodeModel::fromQuestionPage(*reply))
            return PLVMiguChapterPage(*question);
    return PLVMiguChapterPage(*reply);
}

// Missing chapters of the product's server.

std::shared_ptr<PLVCheckUploadMiguChapterRequest>
PLVCheckUploadMiguChapterRequest::create(const QString& bookId, const QString& miguBookId,
                                         const QString& startChapterId, quint64 count) {
    if (bookId.isEmpty() || startChapterId.isEmpty() || count == 0)
        return nullptr;
    std::shared_ptr<PLVCheckUploadMiguChapterRequest> request(new PLVCheckUploadMiguChapterRequest);
    request->bookID = bookId;
    request->bookMiguID = miguBookId;
    request->startChapterID = startChapterId;
    request->chapterCount = std::min(count, kMostChapters);
    request->setShouldIgnoreFilters(true);
    return request;
}

RequestParams PLVCheckUploadMiguChapterRequest::requestArgument() const {
    RequestParams params{{u"miguBookId"_s, bookMiguID},
                         {u"miguChapId"_s, startChapterID},
                         {u"miguCountNum"_s, QString::number(chapterCount)},
                         {u"timestamp"_s, timeStampStr()}};
    params[u"sign"_s] = uploadSign({{u"timestamp"_s, timeStampStr()}, {u"miguBookId"_s, bookMiguID}});
    return params;
}

QStringList PLVCheckUploadMiguChapterRequest::encryptReqParams() const {
    return {u"miguBookId"_s, u"miguChapId"_s, u"miguCountNum"_s};
}

std::optional<QStringList> PLVCheckUploadMiguChapterRequest::missingChapters() const {
    const auto reply = responseBusinessObject();
    if (!reply || jsonInteger(reply->value("state"_L1)) != 200)
        return std::nullopt;
    const QString list = reply->value("data"_L1).toObject().value("miguChapterList"_L1).toString();
    if (list.isEmpty())
        return std::nullopt;
    return list.split(u',', Qt::SkipEmptyParts);
}

std::shared_ptr<PLVUploadMiguChapterRequest> PLVUploadMiguChapterRequest::create(const QString& bookId,
                                                                                 const QString& miguBookId,
                                                                                 const QString& chapterId,
                                                                                 TextReader storedText) {
    if (bookId.isEmpty() || chapterId.isEmpty())
        return nullptr;
    std::shared_ptr<PLVUploadMiguChapterRequest> request(new PLVUploadMiguChapterRequest);
    request->bookID = bookId;
    request->bookMiguID = miguBookId;
    request->chapterID = chapterId;
    request->m_storedText = std::move(storedText);
    request->setShouldIgnoreFilters(true);
    return request;
}

RequestParams PLVUploadMiguChapterRequest::requestArgument() const {
    const std::optional<QString> text = m_storedText ? m_storedText(bookID, chapterID) : std::nullopt;
    if (!text)
        return {};
    RequestParams params{{u"miguBookId"_s, bookMiguID},
                         {u"miguChapId"_s, chapterID},
                         {u"miguContent"_s, *text},
                         {u"timestamp"_s, timeStampStr()}};
    params[u"sign"_s] =
        uploadSign({{u"miguBookId"_s, bookMiguID}, {u"miguChapId"_s, chapterID}, {u"timestamp"_s, timeStampStr()}});
    return params;
}

QStringList PLVUploadMiguChapterRequest::encryptReqParams() const {
    return {u"miguBookId"_s, u"miguChapId"_s, u"miguContent"_s};
}

// Book information and status.

std::shared_ptr<PLVMiguBookInfoRequest> PLVMiguBookInfoRequest::create(const QString& partnerBookId) {
    if (partnerBookId.isEmpty())
        return nullptr;
    std::shared_ptr<PLVMiguBookInfoRequest> request(new PLVMiguBookInfoRequest);
    request->bookID = partnerBookId;
    request->setBusinessType(PLVRequestBusinessType::Partner);
    request->setShouldIgnoreFilters(true);
    return request;
}

QString PLVMiguBookInfoRequest::requestUrl() const {
    return PLVMiguUtil::miguRootUrl() +
           u"/r/p/viewdata.jsp?bid=%1&vt=9&cm=%2"_s.arg(partnerIdInAddress(bookID), PLVMiguUtil::kChannelCode);
}

std::shared_ptr<PLVMiguCheckStatusDataRequest>
PLVMiguCheckStatusDataRequest::create(const QString& bookId, const QString& miguBookId, const QString& lastChapterId) {
    if (bookId.isEmpty() || miguBookId.isEmpty() || lastChapterId.isEmpty())
        return nullptr;
    std::shared_ptr<PLVMiguCheckStatusDataRequest> request(new PLVMiguCheckStatusDataRequest);
    request->bookID = bookId;
    request->bookMiguID = miguBookId;
    request->lastChapterID = lastChapterId;
    request->setShouldIgnoreFilters(true);
    return request;
}

std::shared_ptr<PLVMiguCheckStatusDataRequest> PLVMiguCheckStatusDataRequest::create(const PLVBookModel& book) {
    return create(book.bookID, book.externalBid, book.lastChapterCid);
}

QString PLVMiguCheckStatusDataRequest::requestUrl() const {
    return PLVMiguUtil::miguRootUrl() + u"/r/p/statusdata.jsp?bid=%1&cid=%2&vt=9"_s.arg(
                                            partnerIdInAddress(bookMiguID), partnerIdInAddress(lastChapterID));
}

std::optional<PLVMiguBookStatusDataModel> PLVMiguCheckStatusDataRequest::status() const {
    const auto reply = responseBusinessObject();
    if (!reply)
        return std::nullopt;
    return PLVMiguBookStatusDataModel::fromReply(*reply);
}

} // namespace pelio
