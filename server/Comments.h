#pragma once

#include "server/Store.h"

#include <QJsonArray>

#include <optional>

namespace pelio::server {

// Reviews of books and the replies in their threads, with the keys that sign them.
//
// A review is {"mid", "bookId", "uid", "cmt_uid", "name", "text", "score", "time", "level", "replies": [...]}; a
// reply has the same members but "bookId", "score" and "replies", and adds "replied_mid" and "replied_name" when it
// answers another reply. "level" 1 is published; 0 waits for checking and is seen by its writer only.
class Comments {
public:
    explicit Comments(Store& store) : m_store(store) {}

    // The level that new reviews and replies get: 1 publishes them at once, 0 holds them for checking.
    int moderationLevel();
    void setModerationLevel(int level);

    // The device's comment key; a new one replaces it.
    QString issueKey(const QString& device);
    QString keyOf(const QString& device);

    QJsonObject addReview(const QString& bookId, const QString& uid, const QString& name, const QString& text,
                          int score, qint64 time);
    // Nothing when the root is gone, or `repliedMid` names no reply of it.
    std::optional<QJsonObject> addReply(const QString& rootMid, const QString& repliedMid, const QString& uid,
                                        const QString& name, const QString& text, qint64 time);
    // Empty when there is none.
    QJsonObject find(const QString& mid);
    void remove(const QString& mid);

    // The published reviews of a book, newest first, each with its published replies.
    QJsonArray published(const QString& bookId);
    // What the user has written, newest first, whatever its level: {"mid", "rootMid", "bookId", "text", ...}.
    QJsonArray writtenBy(const QString& uid);
    // How many reviews and replies the user has written since `since`.
    int countSince(const QString& uid, qint64 since);

    // Readies the lookups by book and by writer, also for threads kept before each reply had a row under its writer.
    void prepare();

    // The comment-server id of an account's user.
    static QString commentUid(const QString& uid) { return "c" + uid; }

private:
    QString nextMid();

    Store& m_store;
};

} // namespace pelio::server
