#pragma once

#include "CommonLibs/Network/PLVCustomRequest.h"

namespace pelio {

// Asks for a book's catalogue. PLVBookModel::fromJsonData() reads the reply.
class PLVCatalogRequest : public PLVCustomRequest {
public:
    // The whole catalogue; or, with a chapter number other than 0, what has changed for a client that holds so many
    // chapters as of `anyUpTime`.
    explicit PLVCatalogRequest(QString bookId, qint64 chapterNumber = 0, qint64 anyUpTime = 0);
    // `getNum` chapters from the given one on; null when either number is 0.
    static std::shared_ptr<PLVCatalogRequest> ranged(const QString& bookId, qint64 chapterId, qint64 getNum);

    bool isIncrementalUpdate() const { return m_chapterNumber != 0; }

    QString requestUrl() const override { return "/iosapi/book/chapterlist"; }
    PLVRequestMethod requestMethod() const override { return PLVRequestMethod::Post; }
    RequestParams requestArgument() const override;
    PLVRequestEncryptType encryptType() const override { return PLVRequestEncryptType::Body; }
    QStringList encryptReqParams() const override;

private:
    QString m_bookId;
    qint64 m_chapterNumber = 0;
    qint64 m_anyUpTime = 0;
    qint64 m_chapterId = 0;
    qint64 m_getNum = 0;
};

} // namespace pelio
