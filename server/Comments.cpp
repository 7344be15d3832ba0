/*
 * Stores each review as one row that holds its whole thread, and gives reviews and replies their
 * mids from one shared counter. Adding a reply rewrites the review's row and also adds a small row
 * under the reply's writer; the list of what somebody wrote follows those rows back to the thread.
 * Entries take the moderation level in force when they are written, and the public list filters by
 * it. Threads without such rows need prepare() to run before their replies are found by writer.
 */
#include "server/Comments.h"

#include <QRandomGenerator>

#include <algorithm>

namespace pelio::server {
namespace {

const QString kComments = "comments";
const QString kKeys = "commentKeys";
const QString kSettings = "commentSettings";
// A row for each reply under its writer's id and its own mid, naming the review that holds it, so that what a reader
// wrote is found without reading every thread.
const QString kRepliesByWriter = "commentReplies";

QString replyRowId(const QString& uid, const QString& mid) {
    return uid + u'/' + mid;
}

QJsonArray newestFirst(QList<QJsonObject> entries) {
    // A stable sort leaves entries with the same time in the order they came in.
    std::stable_sort(entries.begin(), entries.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a["time"].toInteger() > b["time"].toInteger();
    });
    QJsonArray array;
    for (const QJsonObject& entry : entries)
        array.append(entry);
    return array;
}

QJsonArray publishedOnly(const QJsonArray& replies) {
    QJsonArray kept;
    for (const QJsonValue& reply : replies) {
        if (reply["level"].toInt() == 1)
            kept.append(reply);
    }
    return kept;
}

} // namespace

int Comments::moderationLevel() {
    const QJsonObject settings = m_store.get(kSettings, "moderation");
    // A stored 0 has to count, so the default of 1 applies only while no level has been set.
    return settings.contains("level") ? settings["level"].toInt() : 1;
}

void Comments::setModerationLevel(int level) {
    m_store.put(kSettings, "moderation", {{"level", level}});
}

QString Comments::issueKey(const QString& device) {
    QString key;
    // Each 32-bit number is padded to eight digits, as in 00000abc for abc, so the key is 32
    // digits long every time.
    for (int i = 0; i < 4; ++i)
        key += QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, u'0');
    m_store.put(kKeys, device, {{"key", key}});
    return key;
}

QString Comments::keyOf(const QString& device) {
    return m_store.get(kKeys, device).value("key").toString();
}

QString Comments::nextMid() {
    // The first mid is 1001. The counter only moves up, so the mid of a removed review does not
    // return.
    const qint64 next = m_store.get(kSettings, "mid").value("next").toInteger(1001);
    m_store.put(kSettings, "mid", {{"next", next + 1}});
    return QString::number(next);
}

QJsonObject Comments::addReview(const QString& bookId, const QString& uid, const QString& name, const QString& text,
                                int score, qint64 time) {
    const QJsonObject review{
        {"mid", nextMid()}, {"bookId", bookId}, {"uid", uid},   {"cmt_uid", commentUid(uid)}, {"name", name},
        {"text", text},     {"score", score},   {"time", time}, {"level", moderationLevel()}, {"replies", QJsonArray()},
    };
    m_store.put(kComments, review["mid"].toString(), review);
    return review;
}

std::optional<QJsonObject> Comments::addReply(const QString& rootMid, const QString& repliedMid, const QString& uid,
                                              const QString& name, const QString& text, qint64 time) {
    // Only a review's mid finds a thread: a reply has no row of its own in this collection.
    QJsonObject root = find(rootMid);
    if (root.isEmpty())
        return std::nullopt;
    QJsonArray replies = root["replies"].toArray();
    QJsonObject reply{{"mid", nextMid()}, {"uid", uid},   {"cmt_uid", commentUid(uid)}, {"name", name},
                      {"text", text},     {"time", time}, {"level", moderationLevel()}};
    if (!repliedMid.isEmpty() && repliedMid != rootMid) {
        const auto answered = std::find_if(replies.begin(), replies.end(),
                                           [&](const QJsonValue& entry) { return entry["mid"] == repliedMid; });
        // Nothing is stored in this case, but the mid is already spent, so mids can have gaps.
        if (answered == replies.end())
            return std::nullopt;
        reply["replied_mid"] = repliedMid;
        reply["replied_name"] = answered->toObject().value("name");
    }
    replies.append(reply);
    root["replies"] = replies;
    m_store.put(kComments, rootMid, root);
    m_store.put(kRepliesByWriter, replyRowId(uid, reply["mid"].toString()), {{"root", rootMid}});
    return reply;
}

QJsonObject Comments::find(const QString& mid) {
    return m_store.get(kComments, mid);
}

// Takes the replies along, as they live inside the review. Their rows by writer stay, and
// writtenBy() passes over them because the thread they name comes back empty.
void Comments::remove(const QString& mid) {
    m_store.remove(kComments, mid);
}

QJsonArray Comments::published(const QString& bookId) {
    QList<QJsonObject> reviews;
    for (auto [mid, review] : m_store.where(kComments, "bookId", bookId)) {
        // A review held back hides its whole thread, published replies included.
        if (review["bookId"] == bookId && review["level"].toInt() == 1) {
            review["replies"] = publishedOnly(review["replies"].toArray());
            reviews << review;
        }
    }
    return newestFirst(reviews);
}

QJsonArray Comments::writtenBy(const QString& uid) {
    QList<QJsonObject> entries;
    for (auto [rootMid, review] : m_store.where(kComments, "uid", uid)) {
        if (review["uid"] != uid)
            continue;
        review.remove("replies");
        review["rootMid"] = review["mid"];
        entries << review;
    }
    for (const auto& [rowId, row] : m_store.withPrefix(kRepliesByWriter, uid + u'/')) {
        const QJsonObject review = find(row["root"].toString());
        for (const QJsonValue& reply : review["replies"].toArray()) {
            // A row stands for one reply. Somebody with two replies in a thread has two rows, and
            // without the match on the mid each row would list both, four entries in place of two.
            if (reply["uid"] != uid || rowId != replyRowId(uid, reply["mid"].toString()))
                continue;
            QJsonObject entry = reply.toObject();
            entry["rootMid"] = review["mid"];
            entry["bookId"] = review["bookId"];
            // A reader's list tells a reply from a review by whom it answered.
            if (!entry.contains("replied_name"))
                entry["replied_name"] = review["name"];
            entries << entry;
        }
    }
    return newestFirst(entries);
}

void Comments::prepare() {
    m_store.index(kComments, "bookId");
    m_store.index(kComments, "uid");
    if (m_store.get(kSettings, "replyRows").value("made").toBool())
        return;
    const QJsonObject reviews = m_store.all(kComments);
    for (const QJsonValue& review : reviews) {
        for (const QJsonValue& reply : review["replies"].toArray())
            m_store.put(kRepliesByWriter, replyRowId(reply["uid"].toString(), reply["mid"].toString()),
                        {{"root", review["mid"]}});
    }
    // Set after the last row, so that a pass cut short is made again; it then writes the same rows
    // under the same ids.
    m_store.put(kSettings, "replyRows", {{"made", true}});
}

int Comments::countSince(const QString& uid, qint64 since) {
    int count = 0;
    // An entry written exactly at `since` counts, and so does one still held for checking.
    for (const QJsonValue& entry : writtenBy(uid))
        count += entry["time"].toInteger() >= since ? 1 : 0;
    return count;
}

} // namespace pelio::server
