/*
 * Builds the form parameters for publishing a review or a reply. Each request collects its own
 * fields and hands them to `signedParams`, which adds the device and user values, signs them with
 * the stored comment key and names the signed parameters for the server.
 */
#include "Modules/Comments/PLVStoreCommentRequests.h"

#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Text.h"
#include "Modules/Comments/PLVStoreCommentKeyRequest.h"

#include <algorithm>

namespace pelio {

bool isPublishedReview(const QJsonObject& info) {
    const QJsonValue level = info.value("level");
    // `toInt` on a JSON text gives 0, so a text is parsed separately. An absent level also ends as
    // 0 and counts as unpublished.
    return (level.isString() ? level.toString().toInt() : level.toInt()) == 1;
}

namespace {

// This order is the one sent in "appSignParms"; `signature` sorts a copy.
const QStringList kSignedNames{"pl_uid", "sn", "appid", "app_time", "imei"};
const QStringList kReplyFields{"title",       "author",          "text",
                               "root_mid",    "root_acct_uid",   "root_cmt_uid",
                               "replied_mid", "replied_cmt_uid", "replied_acct_uid"};

void putIfPresent(RequestParams& params, const QString& name, const QString& value) {
    if (!value.isEmpty())
        params[name] = value;
}

} // namespace

QString PLVStoreCommentRequest::signature(const RequestParams& params, const QString& commentKey) {
    QStringList names = kSignedNames;
    std::sort(names.begin(), names.end(), std::greater<>());
    QStringList pairs;
    // A name absent from `params` still takes part, as "name=" with nothing after it.
    for (const QString& name : names)
        pairs << name + u'=' + params.value(name);
    return md5HexString(pairs.join(u'&') + "&key=" + commentKey).toUpper();
}

RequestParams PLVStoreCommentRequest::signedParams(RequestParams params) const {
    const PLVAppSettings& settings = PLVAppSettings::sharedInstance();
    params["pl_uid"] = PLVUserManager::sharedInstance().userId();
    params["imei"] = settings.DeviceID();
    params["sn"] = settings.simulatedSN();
    params["appid"] = "10000";
    params["app_time"] = timeStampStr();
    params["source"] = "store";
    // The five signed values have to be in `params` by now. They replace entries of the same name
    // from the caller, while "source" and the request's own fields stay outside the signature.
    params["sign"] = signature(params, CommentKey::stored());
    params["appSignParms"] = kSignedNames.join(u':');
    return params;
}

RequestParams PLVStoreCommentMakeCommentRequest::requestArgument() const {
    RequestParams params{{"title", m_title}, {"author", m_author}, {"text", m_commentText}};
    bool isNumber = false;
    if (m_score && m_score->toDouble(&isNumber) > 0 && isNumber)
        params["score"] = *m_score;
    return signedParams(params);
}

PLVStoreCommentMakeReplayRequest::PLVStoreCommentMakeReplayRequest(const QJsonObject& info) {
    for (const QString& name : kReplyFields) {
        // A number is not converted: a "root_mid" of 12 without quotes is dropped.
        if (const QJsonValue value = info.value(name); value.isString())
            m_fields[name] = value.toString();
    }
}

RequestParams PLVStoreCommentMakeReplayRequest::requestArgument() const {
    RequestParams params;
    for (const QString& name : {"title", "author", "text", "root_mid", "root_acct_uid", "root_cmt_uid"})
        putIfPresent(params, name, m_fields.value(name));
    // An optional that was never set does not equal false, so the "replied_" names go out only
    // after `updateCommentType(false)`. Writing `!m_isReplyRootComment` would test whether it was
    // set at all.
    if (m_isReplyRootComment == false) {
        for (const QString& name : {"replied_mid", "replied_cmt_uid", "replied_acct_uid"})
            putIfPresent(params, name, m_fields.value(name));
    }
    return signedParams(params);
}

} // namespace pelio
