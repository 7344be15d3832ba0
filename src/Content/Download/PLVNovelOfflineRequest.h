/*
 * Describes the POST request that the offline manager sends for a package's address, and reads
 * that address out of the reply.
 */
#pragma once

#include "CommonLibs/Network/PLVCustomRequest.h"

namespace pelio {

// Asks where a book's offline package lies.
class PLVNovelOfflineRequest : public PLVCustomRequest {
public:
    // The numbers go to the server as the "type" parameter, WholeBook as "2" for example, so they
    // must not be renumbered.
    enum class Type { Preview = 1, WholeBook = 2, ChapterRange = 4 };

    PLVNovelOfflineRequest() = default;
    PLVNovelOfflineRequest(QString bookID, Type type) : m_bookID(std::move(bookID)), m_type(type) {}

    // Asks for the chapters from startCid to endCid alone.
    void setBatchDownloadChaptersFrom(qint64 startCid, qint64 endCid) {
        // Replaces whatever type the constructor set, since the two chapter IDs are sent for
        // ChapterRange alone.
        m_type = Type::ChapterRange;
        m_startCid = startCid;
        m_endCid = endCid;
    }

    const QString& bookID() const { return m_bookID; }
    Type type() const { return m_type; }
    qint64 startCid() const { return m_startCid; }
    qint64 endCid() const { return m_endCid; }

    // Empty when the reply names none.
    static QString packageUrl(const QJsonObject& reply) { return reply["data"]["url"].toString(); }

    QString requestUrl() const override { return "/iosapi/chapter/downurl"; }
    PLVRequestMethod requestMethod() const override { return PLVRequestMethod::Post; }
    RequestParams requestArgument() const override;
    PLVRequestEncryptType encryptType() const override { return PLVRequestEncryptType::Body; }

private:
    QString m_bookID;
    Type m_type = Type::Preview;
    qint64 m_startCid = 0;
    qint64 m_endCid = 0;
};

} // namespace pelio
