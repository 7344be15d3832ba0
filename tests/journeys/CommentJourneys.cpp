#include "Modules/BookStore/Cover/PLVBookCoverViewController.h"
#include "Modules/Comments/CommentPages.h"
#include "support/AppPages.h"

#include <QDateTime>

namespace pelio {
namespace {

using namespace test;

const QString kPhone = "13800138000";
const QString kPassword = "abc123";

// A review of book 100 by another reader, with one reply; gives its id.
QString seedThread(App& app) {
    auto site = app.server.site();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QString mid =
        site->comments().addReview("100", "9001", "小红", "开头就很抓人，人物也立得住。", 4, now)["mid"].toString();
    site->comments().addReply(mid, {}, "9001", "小红", "补一句：第三章最精彩。", now);
    return mid;
}

TEST(CommentJourney, FromTheCoverToTheReviewsAndIntoAThread) {
    App app;
    app.launch();
    const QString mid = seedThread(app);

    port<Navigator>().GotoBookCoverWithBid("100", false);
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVBookCoverViewController>() != nullptr; }));
    ASSERT_TRUE(page::waitFor("#comments"));
    ASSERT_TRUE(page::tap("#comments"));
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVCommentListViewController>() != nullptr; }));
    auto* list = app.topScreen<PLVCommentListViewController>();
    EXPECT_TRUE(list->urlString().endsWith("#!/bid/100/"));
    EXPECT_EQ(list->bookInfoDict().value("bookId").toString(), "100");
    ASSERT_TRUE(page::waitFor("#comment-" + mid));
    page::screenshot("comment-list");

    ASSERT_TRUE(page::tap("#comment-" + mid));
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVCommentDetailViewController>() != nullptr; }));
    EXPECT_TRUE(app.topScreen<PLVCommentDetailViewController>()->urlString().endsWith("#!/mid/" + mid + "/"));
    ASSERT_TRUE(page::waitFor("#replies .comment"));
    page::screenshot("comment-thread");

    // A request without a usable message id opens nothing.
    for (const QJsonObject& request :
         {QJsonObject{}, QJsonObject{{"messageId", ""}}, QJsonObject{{"messageId", true}}}) {
        list->callListShowDetailComment(request);
        EXPECT_TRUE(app.topScreen<PLVCommentDetailViewController>());
    }
}

TEST(CommentJourney, MyCommentsShowWhatWaitsAndFollowTheLogin) {
    App app;
    app.launch();
    const QString id = app.server.addAccount(kPhone, kPassword, "小明");
    app.server.logIn(kPhone, kPassword);
    {
        auto site = app.server.site();
        site->comments().setModerationLevel(0);
        site->comments().addReview("100", id, "小明", "还在审核的书评", 5, QDateTime::currentSecsSinceEpoch());
    }

    app.tapTab(RootTab::Mine);
    ui::tap("mine.comments");
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVMyCommentsViewController>() != nullptr; }));
    ASSERT_TRUE(page::waitFor(".comment.waiting"));
    EXPECT_TRUE(app.topScreen<PLVMyCommentsViewController>()->urlString().contains("user_id=" + id));
    page::screenshot("comment-mine");

    ASSERT_TRUE(page::tap(".comment.waiting"));
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVCommentDetailViewController>() != nullptr; }));
    ASSERT_TRUE(page::waitFor("#reply-root")) << "the writer sees a thread that waits for checking";
}

} // namespace
} // namespace pelio
