#pragma once

#include "CommonLibs/Network/PLVCustomRequest.h"
#include "CommonLibs/Partner/PartnerModels.h"

#include <memory>
#include <optional>
#include <variant>

namespace pelio {

// The users' tokens at the partner platform, held for this process, each for the user it was issued to: a token spends
// that user's partner balance, so another user who signs in on the phone never reads or buys with it. Main thread only.
class PLVMiguToken {
public:
    // The current user's token; empty while that user has none.
    static QString current();
    static void set(const QString& userId, const QString& token);
    // For the current user.
    static void set(const QString& token);
};

// The requests of the partner platform: its own pages on the partner host (the partner road) or the product's server
// endpoints that serve the same data. Addresses on the partner road carry the session token, so they stay out of logs.
// Ids from outside are percent-encoded wherever they go into an address.
class PLVMiguRoadRequest : public PLVCustomRequest {
public:
    using PLVCustomRequest::PLVCustomRequest;

    // The partner is asked itself, past the product's server.
    bool forceLinkMigu = false;

    std::optional<RequestParams> requestArgumentForEncrypt() const override;

protected:
    virtual bool isPartnerRoad() const { return forceLinkMigu; }
};

class PLVMiguBindRequest : public PLVMiguRoadRequest {
public:
    explicit PLVMiguBindRequest(std::optional<QString> userId);

    QString requestUrl() const override;
    PLVRequestMethod requestMethod() const override;
    RequestParams requestArgument() const override;
    // The user's id as the chosen road sends it.
    QString userID() const;
    // The reply when it holds an "access_token" text.
    std::optional<QJsonObject> responseBusinessObject() const override;

    // Lower-case MD5 of the request's values that proves the app to the partner.
    QString code() const;

    std::optional<QString> mUserId;
    QString mClientId;
    QString mRedirectUri;
    QString mAppSecret;
    QString mCm;
};

class PLVMiguUserInfoRequest : public PLVMiguRoadRequest {
public:
    explicit PLVMiguUserInfoRequest(std::optional<QString> accessToken);

    QString requestUrl() const override;
    PLVRequestMethod requestMethod() const override;
    RequestParams requestArgument() const override;
    Duration requestTimeoutInterval() const override { return 60s; }

    // Kept as given; neither road sends them: the partner road signs in with the session values, ours with the
    // current user's token.
    std::optional<QString> mAccesstoken;
    QString mAppKey;
    QString mRedirectUri;
    QString mCm;
    QString mAppSecret;
};

class PLVMiguCatalogRequest : public PLVMiguRoadRequest {
public:
    static std::shared_ptr<PLVMiguCatalogRequest> create(const QString& partnerBookId);

    QString requestUrl() const override;
    PLVRequestMethod requestMethod() const override;
    RequestParams requestArgument() const override;
    Duration requestTimeoutInterval() const override { return 60s; }
    // Holds the entries under "chapterList".
    std::optional<QJsonObject> responseBusinessObject() const override;
    std::optional<QJsonArray> chapterList() const;

    QString bookID;

private:
    PLVMiguCatalogRequest() = default;
};

// What a chapter page turns out to be: the partner's dictionary (text, order page, balance too low ...), or a
// picture question.
using PLVMiguChapterPage = std::variant<QJsonObject, PLVMiguVerifyCodeModel>;

class PLVMiguCharpterRequest : public PLVMiguRoadRequest {
public:
    // Nothing without both ids or without a partner token.
    static std::shared_ptr<PLVMiguCharpterRequest> create(const QString& partnerBookId, const QString& chapterId);

    QString requestUrl() const override;
    RequestParams requestArgument() const override;
    Duration requestTimeoutInterval() const override { return 60s; }
    std::optional<PLVMiguChapterPage> chapterPage() const;

    QString bookID;
    QString chapterID;

protected:
    bool isPartnerRoad() const override;

private:
    PLVMiguCharpterRequest() = default;
};

class PLVCheckUploadMiguChapterRequest : public PLVCustomRequest {
public:
    static constexpr quint64 kMostChapters = 50;

    static std::shared_ptr<PLVCheckUploadMiguChapterRequest> create(const QString& bookId, const QString& miguBookId,
                                                                    const QString& startChapterId, quint64 count);

    QString requestUrl() const override { return QStringLiteral("/iosapi/chaptermigu/nochaptercontent"); }
    PLVRequestMethod requestMethod() const override { return PLVRequestMethod::Post; }
    RequestParams requestArgument() const override;
    PLVRequestEncryptType encryptType() const override { return PLVRequestEncryptType::Body; }
    QStringList encryptReqParams() const override;
    // The partner chapter ids that the product's server lacks.
    std::optional<QStringList> missingChapters() const;

    QString bookID;
    QString bookMiguID;
    QString startChapterID;
    quint64 chapterCount = 0;

private:
    PLVCheckUploadMiguChapterRequest() = default;
};

class PLVUploadMiguChapterRequest : public PLVCustomRequest {
public:
    // `storedText` reads a stored partner chapter; nothing when it is not stored.
    using TextReader = std::function<std::optional<QString>(const QString& bookId, const QString& chapterId)>;

    static std::shared_ptr<PLVUploadMiguChapterRequest> create(const QString& bookId, const QString& miguBookId,
                                                               const QString& chapterId, TextReader storedText);

    QString requestUrl() const override { return QStringLiteral("/iosapi/chaptermigu/writecontent"); }
    PLVRequestMethod requestMethod() const override { return PLVRequestMethod::Post; }
    RequestParams requestArgument() const override;
    PLVRequestEncryptType encryptType() const override { return PLVRequestEncryptType::Body; }
    QStringList encryptReqParams() const override;
    // Only whether the upload went through counts.
    std::optional<QJsonObject> responseBusinessObject() const override { return std::nullopt; }

    QString bookID;
    QString bookMiguID;
    QString chapterID;

private:
    PLVUploadMiguChapterRequest() = default;
    TextReader m_storedText;
};

class PLVMiguBookInfoRequest : public PLVMiguRoadRequest {
public:
    static std::shared_ptr<PLVMiguBookInfoRequest> create(const QString& partnerBookId);

    QString requestUrl() const override;
    Duration requestTimeoutInterval() const override { return 60s; }

    QString bookID;

private:
    PLVMiguBookInfoRequest() = default;
    bool isPartnerRoad() const override { return true; }
};

class PLVMiguCheckStatusDataRequest : public PLVMiguRoadRequest {
public:
    static std::shared_ptr<PLVMiguCheckStatusDataRequest> create(const QString& bookId, const QString& miguBookId,
                                                                 const QString& lastChapterId = QStringLiteral("0"));
    static std::shared_ptr<PLVMiguCheckStatusDataRequest> create(const PLVBookModel& book);

    QString requestUrl() const override;
    Duration requestTimeoutInterval() const override { return 60s; }
    std::optional<PLVMiguBookStatusDataModel> status() const;

    QString bookID;
    QString bookMiguID;
    QString lastChapterID;

private:
    PLVMiguCheckStatusDataRequest() = default;
    bool isPartnerRoad() const override { return true; }
};

// Address parts: percent-encoded so that an id cannot change the page that is asked. Plain ids stay as they are.
QString partnerIdInAddress(const QString& id);
// A reply with every control character and line break taken out, parsed as JSON.
std::optional<QJsonObject> cleanedPartnerJson(const QByteArray& body);

} // namespace pelio
