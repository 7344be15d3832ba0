#pragma once

#include <QJsonObject>

#include <functional>

namespace pelio {

// What became of a review that the editor was opened for.
enum class ReviewOutcome { NotSent, Published, WaitsForChecking };

// Port: a book's comments. Both screens are pushed on the main navigation, and get the cover page's book information.
class CommentScreens {
public:
    virtual ~CommentScreens() = default;

    virtual void showCommentList(const QString& /*address*/, const QJsonObject& /*book*/) {}
    // The thread of the review that the page's request names by its "messageId".
    virtual void showCommentThread(const QJsonObject& /*request*/) {}
    // The completion runs once, when the review was sent or the editor closed without it.
    virtual void showCommentEditor(const QJsonObject& /*book*/, std::function<void(ReviewOutcome)> completion) {
        completion(ReviewOutcome::NotSent);
    }
};

} // namespace pelio
