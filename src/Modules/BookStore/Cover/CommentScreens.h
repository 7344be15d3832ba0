#pragma once

#include <QJsonObject>

#include <functional>

namespace pelio {

// Port: a book's comments. Both screens are pushed on the main navigation, and get the cover page's book information.
class CommentScreens {
public:
    virtual ~CommentScreens() = default;

    virtual void showCommentList(const QString& /*address*/, const QJsonObject& /*book*/) {}
    virtual void showCommentEditor(const QJsonObject& /*book*/, std::function<void(bool sent)> completion) {
        completion(false);
    }
};

} // namespace pelio
