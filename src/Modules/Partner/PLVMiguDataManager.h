#pragma once

#include "CommonLibs/Partner/PartnerModels.h"
#include "Content/Chapters/ChapterContent.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace pelio {

using PLVMiguPurchaseInfo = std::variant<PLVMiguPurchaseModel, PLVMiguVerifyCodeModel>;

// The one way in for the text, the purchase information and the purchases of partner chapters. Chapters that arrive
// are kept encrypted on the device, so a chapter read once opens again without a network. Main thread only; disk work
// runs on the background queue.
class PLVMiguDataManager : public QObject {
public:
    // What a buy or an answer comes to.
    static constexpr int kBuyRequested = 0;
    static constexpr int kBuyFailed = 1;
    static constexpr int kMustRecharge = 8;

    enum class BuyType { Chapter = 0, NextTen = 1, NextTwenty = 2 };

    static PLVMiguDataManager& sharedInstace();

    // The text; a single space when the chapter must be bought first (its purchase information is then stored); an
    // empty text when nothing could be had.
    void handleMiguChapter(const PLVChapterModel& chapter, const BookPtr& book, ContentCompletion completion);

    // The stored text, or nothing when it is missing or does not decrypt.
    static std::optional<QString> getContentByBookID(const QString& bookId, const QString& chapterId);
    static bool isChapterStored(const QString& bookId, const QString& chapterId);
    // Encrypts and replaces the file; false when that failed.
    static bool saveChapter(const QString& text, const QString& path);

    void updatePurchaseInfoWithBookID(const QString& bookId, const QString& chapterId, PLVMiguPurchaseInfo info);
    std::optional<PLVMiguPurchaseInfo> purchaseInfoWithBookID(const QString& bookId, const QString& chapterId) const;
    // The order page part of either kind.
    const PLVMiguPurchaseModel* orderInfo(const QString& bookId, const QString& chapterId) const;
    void clearAllPurchaseInfos();

    // Requests the partner's order link for the type, and answers kBuyRequested once the partner has answered at all
    // (its page shows whether the chapters are now bought), kBuyFailed when no link could be asked or the transfer
    // failed, kMustRecharge when the balance is too low.
    void staticAutoPurchaseForMiguBook(const QString& bookId, qint64 chapterId, BuyType type,
                                       std::function<void(int)> completion);
    // Sends the chosen answer of a picture question: kBuyRequested or kBuyFailed.
    void submitVerifyCodeByUrl(const QString& submitUrl, std::function<void(int)> completion);

    // New chapters of shelf books. Each call is a check of its own, which asks at most two books at a time and runs on
    // beside the earlier ones; `answer` runs for each book that could be checked. A cancel ends the latest check.
    static bool shouldCheckMiguStatusData();
    static void updateCheckMiguStatusDataDate();
    void checkMiguBooksUpdate(const BookList& books, std::function<void(const BookPtr&, int)> answer);
    void cancelMiguBooksUpdate();
    void updateMiguBook(const BookPtr& book, const PLVMiguBookStatusDataModel& status);

    // Remembers which chapters the product's server lacks, and sends it those that are stored here (on Wi-Fi).
    void checkUploadChaptersWithBid(const QString& bookId, const QString& miguBookId, const QString& startChapterId);
    void uploadMiguChapter();

    // The partner's page of the book, or nothing.
    void updateMiguBookInfoByID(const QString& miguBookId, std::function<void(std::optional<QJsonObject>)> completion);

    // The partner's token: the partner is asked first, then the product's server when the partner gave none.
    void loginMiGu(std::function<void(bool)> completion);
    void clearMiguDomainCookie();

private:
    PLVMiguDataManager() = default;

    void storeChapterPage(const PLVChapterModel& chapter, const BookPtr& book, const QJsonObject& page,
                          const QUrl& finalUrl, const QString& tokenUsed, ContentCompletion completion);
    // A page that came back as the partner's sign-in: a new token, unless one came since the page was asked for.
    void renewExpiredSession(const QString& tokenUsed);

    QHash<QString, PLVMiguPurchaseInfo> m_purchaseInfo;
    // The chapters read ahead together that find the session expired share one renewal.
    bool m_isRenewingSession = false;
    // The pending-upload keys whose chapters are on their way.
    QSet<QString> m_uploading;

    // The books of one check still to ask. It owns the requests under way, so that ending it drops them and their
    // answers.
    struct StatusQueue : QObject {
        QList<BookPtr> waiting;
        std::function<void(const BookPtr&, int)> answer;
        int running = 0;
        bool cancelled = false;
    };
    void startNextStatusCheck(StatusQueue* queue);
    QPointer<StatusQueue> m_checkMiguBookQueue;
};

} // namespace pelio
