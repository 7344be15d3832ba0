/*
 * Sends the signed comment requests to a test server and checks both the fields that arrive and
 * the answers that come back. The helper send turns an asynchronous request into a plain call, and
 * Writer builds on it with a logged-in account and the first book of the server's library. Reviews
 * and replies are signed with the stored comment key, so a test has to call fetchKey before it can
 * expect them to be accepted. What the server kept is then read straight from its site object.
 */
#include "Modules/Comments/PLVStoreCommentKeyRequest.h"
#include "Modules/Comments/PLVStoreCommentRequests.h"

#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Utilities/Text.h"
#include "Platform/System/SecretStore.h"
#include "support/TestServer.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace pelio::test {
namespace {

const QString kPhone = "13800138000";
const QString kReview = "/novel/i.php";

// Waits for either callback. A failed request and a reply without a business object both come back
// as an empty object, whose status reads as 0, so callers need no separate failure path.
QJsonObject send(const std::shared_ptr<PLVBaseRequest>& request) {
    // Context object for the callbacks, which capture a local by reference; it lives no longer
    // than this call does.
    QObject owner;
    std::optional<QJsonObject> reply;
    request->startWithCompletionBlockWithSuccess(
        &owner, [&](PLVBaseRequest& answered) { reply = answered.responseBusinessObject().value_or(QJsonObject()); },
        [&](PLVBaseRequest&) { reply = QJsonObject(); });
    EXPECT_TRUE(waitWithoutTime([&] { return reply.has_value(); }));
    // After a timeout the optional is still empty; the caller then gets an empty object and its
    // own checks can go on.
    return reply.value_or(QJsonObject());
}

// Applies the strict rule: the reply must have status 200 as well as a secret. The result says
// whether a new key was stored; the empty object of a failed send stores nothing.
bool fetchKey() {
    return CommentKey::storeFromReply(send(std::make_shared<PLVStoreCommentKeyRequest>()), true);
}

// The server has to be active and the account logged in before anything is sent, which fixes the
// order in the constructor. No key is fetched here, so that a test can also check the refusal
// without one.
struct Writer {
    TestServer server;
    QString title, author, bookId;

    Writer() {
        server.activateAs();
        server.addAccount(kPhone, "abc123", "小明");
        server.logIn(kPhone, "abc123");
        // Title, author and id are copied out, so a test can change them, for instance to name a
        // book the library does not have.
        const server::Book& book = server.site()->library().books().front();
        title = book.name;
        author = book.author;
        bookId = book.id;
    }
    QJsonObject review(const QString& text, const std::optional<QString>& score = "4") {
        return send(std::make_shared<PLVStoreCommentMakeCommentRequest>(title, author, text, score));
    }
    // An empty toRoot leaves the request at its own default. That default behaves like true, a
    // reply to the review itself, while false makes it a reply to another reply.
    QJsonObject reply(const QJsonObject& info, std::optional<bool> toRoot = std::nullopt) {
        auto request = std::make_shared<PLVStoreCommentMakeReplayRequest>(info);
        if (toRoot)
            request->updateCommentType(*toRoot);
        return send(request);
    }
};

// Replies are counted from 0 in the order the server lists them. An index past the end gives an
// empty object, so its fields read as empty texts.
QJsonObject replyAt(Writer& writer, const QString& root, int index) {
    return writer.server.site()->comments().find(root).value("replies").toArray().at(index).toObject();
}

// An empty result means the reply did not have status -1, so comparing with a code also fails when
// the server accepted the request.
QString refusal(const QJsonObject& reply) {
    return reply["status"].toInt() == -1 ? reply["error_info"]["code"].toString() : QString();
}

TEST(CommentKey, IsFetchedWithTheAccountSignatureAndReplacedByEachFetch) {
    TestServer server;
    server.activateAs();
    EXPECT_TRUE(CommentKey::stored().isEmpty());
    EXPECT_FALSE(fetchKey()) << "a visitor gets none";
    const QString account = server.addAccount(kPhone, "abc123", "小明");
    server.logIn(kPhone, "abc123");

    ASSERT_TRUE(fetchKey());
    const server::Request sent = server.last("/appapi/ppuser/ppuser_app_get_secret.php");
    EXPECT_EQ(sent.method, "POST");
    // The key request is signed with the account secret followed directly by the timestamp,
    // because there is no comment key yet to sign with. This digest is lower case, whereas the
    // sign of a review is upper case.
    EXPECT_EQ(sent.param("key"), md5HexString(appConfig("signAccount") + sent.param("timestamp")));
    EXPECT_EQ(sent.param("appid"), "10000");
    EXPECT_EQ(sent.param("user_id"), account);
    EXPECT_EQ(sent.param("key"), sent.param("key").toLower());
    EXPECT_EQ(sent.param("reqEncryptType"), "-1") << "sent as it is, not scrambled";
    EXPECT_EQ(sent.param("resEncryptType"), "-1");
    EXPECT_EQ(sent.param("reqEncryptParam"), ":");
    const QString first = CommentKey::stored();
    EXPECT_EQ(first, server.site()->comments().keyOf(PLVAppSettings::sharedInstance().DeviceID()));

    ASSERT_TRUE(fetchKey());
    EXPECT_NE(CommentKey::stored(), first);

    struct Case {
        QJsonObject reply;
        bool requireStatus200, stored;
    };
    // Status 0 with k1 is stored when 200 is not required, but the same status with k2 is refused
    // when it is. A missing secret or a missing status is refused even under the loose rule, and
    // k4 satisfies the strict one.
    for (const Case& c :
         {Case{{{"status", 0}, {"secret", "k1"}}, false, true}, Case{{{"status", 0}, {"secret", "k2"}}, true, false},
          Case{{{"status", 200}}, false, false}, Case{{{"secret", "k3"}}, false, false},
          Case{{{"status", 200}, {"secret", "k4"}}, true, true}}) {
        // A refused reply must leave the former key in place: k1 from the first case is still
        // stored after the next three, until k4 replaces it.
        const QString before = CommentKey::stored();
        EXPECT_EQ(CommentKey::storeFromReply(c.reply, c.requireStatus200), c.stored)
            << QJsonValue(c.reply).toVariant().toString().toStdString();
        EXPECT_EQ(CommentKey::stored(), c.stored ? c.reply["secret"].toString() : before);
    }
}

TEST(CommentRequests, AReviewIsSignedUpperCaseInDescendingNameOrder) {
    Writer writer;
    ASSERT_TRUE(fetchKey());

    const QJsonObject reply = writer.review("好看[微笑]");
    ASSERT_EQ(reply["status"].toInt(), 1);
    EXPECT_EQ(reply["info"]["code"].toString(), "200");
    EXPECT_EQ(reply["info"]["level"].toInt(), 1);

    const server::Request sent = writer.server.last(kReview);
    EXPECT_EQ(sent.query.value("do"), "is_pubsp");
    EXPECT_EQ(sent.form.value("text"), "好看[微笑]");
    EXPECT_EQ(sent.form.value("score"), "4");
    EXPECT_EQ(sent.form.value("source"), "store");
    EXPECT_EQ(sent.form.value("appSignParms"), "pl_uid:sn:appid:app_time:imei");
    // The names run in descending order, sn, pl_uid, imei, appid, app_time, with the key added
    // last. The list in appSignParms has another order, so it names the signed fields without
    // giving their sequence. Passing all values to one arg call keeps a percent sign in a value
    // from being taken for a marker.
    const QString signedText = QString("sn=%1&pl_uid=%2&imei=%3&appid=10000&app_time=%4&key=%5")
                                   .arg(sent.form.value("sn"), sent.form.value("pl_uid"), sent.form.value("imei"),
                                        sent.form.value("app_time"), CommentKey::stored());
    EXPECT_EQ(sent.form.value("sign"), md5HexString(signedText).toUpper());

    const QJsonArray listed = writer.server.site()->comments().published(writer.bookId);
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0]["name"].toString(), "小明");
    // The score was sent as a text, yet toInt gives 0 for a JSON text, so 4 also shows that the
    // server lists it as a number.
    EXPECT_EQ(listed[0]["score"].toInt(), 4);

    // No score, zero, an empty text and a text that is no number all mean that no stars were
    // given, and the field is left out.
    for (const std::optional<QString>& score : {std::optional<QString>(), std::optional<QString>("0"),
                                                std::optional<QString>(""), std::optional<QString>("x")}) {
        writer.review("没有星星的书评", score);
        EXPECT_FALSE(writer.server.last(kReview).form.contains("score")) << score.value_or("none").toStdString();
    }
}

TEST(CommentRequests, TheServerRefusesWhatItCannotKeep) {
    Writer writer;
    // Has to come before the first fetchKey, since a stored key would hide this case.
    EXPECT_EQ(refusal(writer.review("没有钥匙")), "106") << "no key was fetched";
    ASSERT_TRUE(fetchKey());
    SecretStore::setValue("storeCommentKey", "not-the-key");
    EXPECT_EQ(refusal(writer.review("钥匙不对")), "106");
    // Without a fresh key every refusal below would be 106 again and would say nothing about the
    // text, the book or the login.
    ASSERT_TRUE(fetchKey());

    EXPECT_EQ(refusal(writer.review(" \n ")), "201");
    EXPECT_EQ(refusal(writer.review(QString(2001, u'长'))), "204");
    writer.title = "没有这本书";
    EXPECT_EQ(refusal(writer.review("找不到书")), "202");

    // The title still names no book, so getting 108 and not 202 shows that the login is checked
    // before the book is looked up.
    writer.server.site()->accounts().logOut(PLVAppSettings::sharedInstance().DeviceID(), "20001");
    EXPECT_EQ(refusal(writer.review("已经退出登录")), "108");
}

TEST(CommentRequests, OnlyLevelOneIsPublishedWhetherANumberOrAText) {
    struct Case {
        QJsonObject info;
        bool published;
    };
    // A missing level, a null and a text that is no number all count as not published, just like
    // 0.
    for (const Case& c : {Case{{{"level", 1}}, true}, Case{{{"level", "1"}}, true}, Case{{{"level", 0}}, false},
                          Case{{{"level", "0"}}, false}, Case{{{"level", "一"}}, false}, Case{{}, false},
                          Case{{{"level", QJsonValue::Null}}, false}}) {
        EXPECT_EQ(isPublishedReview(c.info), c.published) << QJsonDocument(c.info).toJson().toStdString();
    }
}

TEST(CommentRequests, RepliesNameTheAnsweredReplyOnlyWhenTheyAnswerOne) {
    Writer writer;
    ASSERT_TRUE(fetchKey());
    const QJsonObject created = writer.review("根书评");
    const QString root = created["info"]["mid"].toString();
    ASSERT_FALSE(root.isEmpty());

    // The replied_mid is given on purpose although the reply goes to the review: the request has
    // to drop it. The number in replied_cmt_uid serves the later check that only texts are passed
    // on.
    const QJsonObject toRoot{{"title", writer.title}, {"author", writer.author}, {"text", "同意"},
                             {"root_mid", root},      {"replied_mid", "999"},    {"replied_cmt_uid", 5}};
    for (std::optional<bool> flag : {std::optional<bool>(), std::optional<bool>(true)}) {
        ASSERT_EQ(writer.reply(toRoot, flag)["status"].toInt(), 1);
        const server::Request sent = writer.server.last(kReview);
        EXPECT_EQ(sent.query.value("do"), "is_reply");
        EXPECT_EQ(sent.form.value("root_mid"), root);
        EXPECT_FALSE(sent.form.contains("replied_mid"));
        EXPECT_FALSE(sent.form.contains("score"));
        EXPECT_FALSE(sent.form.contains("root_cmt_uid")) << "missing fields are left out, not sent empty";
    }

    // The loop above left two replies, at 0 and 1, so the one sent next is found at index 2.
    const QString firstReply = replyAt(writer, root, 0)["mid"].toString();
    QJsonObject toReply = toRoot;
    toReply["replied_mid"] = firstReply;
    toReply["text"] = "我也同意";
    ASSERT_EQ(writer.reply(toReply, false)["status"].toInt(), 1);
    const server::Request sent = writer.server.last(kReview);
    EXPECT_EQ(sent.form.value("replied_mid"), firstReply);
    EXPECT_FALSE(sent.form.contains("replied_cmt_uid")) << "a number is not a text";
    EXPECT_EQ(replyAt(writer, root, 2)["replied_name"].toString(), "小明");

    writer.server.site()->comments().remove(root);
    EXPECT_EQ(refusal(writer.reply(toRoot, true)), "205") << "the comment was deleted";
}

TEST(CommentServer, KeepsUncheckedCommentsForTheirWriterOnly) {
    Writer writer;
    ASSERT_TRUE(fetchKey());
    // At level 0 a review is still accepted with status 1; only the level in the reply tells that
    // it is not yet public.
    writer.server.site()->comments().setModerationLevel(0);
    const QJsonObject reply = writer.review("等待审核的书评");
    ASSERT_EQ(reply["status"].toInt(), 1);
    EXPECT_EQ(reply["info"]["level"].toInt(), 0);

    auto site = writer.server.site();
    EXPECT_TRUE(site->comments().published(writer.bookId).isEmpty());
    const QJsonArray mine = site->comments().writtenBy("20001");
    ASSERT_EQ(mine.size(), 1);
    // The writer's own list calls the review's id rootMid, where the reply to the request calls it
    // mid.
    EXPECT_EQ(mine[0]["rootMid"], reply["info"]["mid"]);
    EXPECT_EQ(mine[0]["level"].toInt(), 0);
}

} // namespace
} // namespace pelio::test
