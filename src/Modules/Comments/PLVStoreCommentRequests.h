#pragma once

#include "CommonLibs/Network/PLVCustomRequest.h"

#include <QJsonObject>

#include <optional>

// Publishing reviews and replies on the comment server. Both sign the device and the user with the comment key, so a
// caller makes sure a key is stored before it creates one.
//
// The reply: {"status": 1, "info": {"code": "200", "mid": ..., "cmt_uid": ..., "level": 1}} when accepted ("level" 1:
// published, anything else: it waits for checking), {"status": -1, "error_info": {"code": "106"}} when refused.
namespace pelio {

// Codes of a refusal.
namespace CommentRefusal {
inline const QString kKeyRefused = "106";
inline const QString kLoginInvalid = "108";
inline const QString kOverMaximum = "204";
inline const QString kTooFast = "207";
} // namespace CommentRefusal

// Whether an accepted review or reply is shown at once: its "level" (a number or a numeric text) is 1. Without one it
// waits for checking.
bool isPublishedReview(const QJsonObject& info);

// What both requests share: the comment server, a POST form, and the signed device and user parameters.
class PLVStoreCommentRequest : public PLVCustomRequest {
public:
    PLVStoreCommentRequest() : PLVCustomRequest(PLVRequestBusinessType::Comment) {}

    PLVRequestMethod requestMethod() const override { return PLVRequestMethod::Post; }

    // Upper-case MD5 of sn, pl_uid, imei, appid and app_time as name=value pairs in that (descending) order, then
    // "&key=" and the comment key.
    static QString signature(const RequestParams& params, const QString& commentKey);

protected:
    // "pl_uid", "imei", "sn", "appid", "app_time" and "source" added to `params`, then "sign" and "appSignParms".
    RequestParams signedParams(RequestParams params) const;
};

// A review: text and an optional star score.
class PLVStoreCommentMakeCommentRequest : public PLVStoreCommentRequest {
public:
    PLVStoreCommentMakeCommentRequest(const QString& title, const QString& author, const QString& text,
                                      const std::optional<QString>& score = std::nullopt)
        : m_title(title), m_author(author), m_commentText(text), m_score(score) {}

    QString requestUrl() const override { return "/novel/i.php?do=is_pubsp"; }
    RequestParams requestArgument() const override;

    const QString& title() const { return m_title; }
    const QString& author() const { return m_author; }
    const QString& commentText() const { return m_commentText; }
    const std::optional<QString>& score() const { return m_score; }

private:
    QString m_title;
    QString m_author;
    QString m_commentText;
    std::optional<QString> m_score;
};

// A reply in a comment thread, to its root comment or to one of its replies.
class PLVStoreCommentMakeReplayRequest : public PLVStoreCommentRequest {
public:
    // Takes "title", "author", "text", "root_mid", "root_acct_uid", "root_cmt_uid", "replied_mid", "replied_cmt_uid"
    // and "replied_acct_uid" where they are texts; anything else is left out of the request.
    explicit PLVStoreCommentMakeReplayRequest(const QJsonObject& info);

    // Whether the reply answers the root comment. Only a reply to another reply names it ("replied_" parameters).
    void updateCommentType(bool repliesToRoot) { m_isReplyRootComment = repliesToRoot; }
    void setRootMid(const QString& mid) { m_fields["root_mid"] = mid; }

    QString requestUrl() const override { return "/novel/i.php?do=is_reply"; }
    RequestParams requestArgument() const override;

    // Empty when the dictionary had no such text.
    QString field(const QString& name) const { return m_fields.value(name); }

private:
    QMap<QString, QString> m_fields;
    std::optional<bool> m_isReplyRootComment;
};

} // namespace pelio
