#pragma once

#include "CommonLibs/Models/PLVBookModel.h"
#include "Content/Chapters/ChapterContent.h"

#include <QJsonArray>

namespace pelio {

// Port: the books of the partner reading platform. Calls and completions are on the main thread.
class PartnerContent {
public:
    virtual ~PartnerContent() = default;

    // Until this holds, the book's information is fetched and applied before its catalogue is.
    virtual bool isBookInfoVerified(const PLVBookModel& /*book*/) { return true; }
    virtual void updateBookModelWithBookInfoDict(PLVBookModel& /*book*/, const QJsonObject& /*info*/) {}

    // Answers with the partner's chapter list, or nothing when the request failed. With `forceLink` the platform is
    // asked itself, past the product's server.
    virtual void requestCatalog(const QString& /*externalBid*/, bool /*forceLink*/,
                                std::function<void(const std::optional<QJsonArray>&)> completion) {
        completion(std::nullopt);
    }
    virtual void updateMiguChapterListWithDataArray(PLVBookModel& /*book*/, const QJsonArray& /*chapters*/) {}

    // The text that stands for a chapter that must still be bought; a bought chapter comes with its whole text.
    static inline const QString kMustBuyText = QStringLiteral(" ");
    static bool mustStillBeBought(const QString& text) { return text == kMustBuyText; }

    // A chapter that must still be bought comes as `kMustBuyText`.
    virtual void handleMiguChapter(const PLVChapterModel& /*chapter*/, const BookPtr& /*book*/,
                                   ContentCompletion completion) {
        completion({});
    }
    virtual bool isChapterStored(const QString& /*bookID*/, const QString& /*chapterId*/) { return false; }

    virtual double bookPrice(const PLVBookModel& /*book*/) { return 0; }
    // Orders the chapter alone through the link that the partner sent with it: 0 when the partner was asked (the
    // chapter, asked for again, tells whether it is bought), 1 when nothing could be asked or the transfer failed, 8
    // when the partner wants a recharge first.
    virtual void autoPurchase(const QString& /*bookID*/, qint64 /*chapterId*/, std::function<void(int)> completion) {
        completion(1);
    }
    // Whether ten or twenty chapters from this one on can be bought together.
    virtual bool canBatchBuy(const QString& /*bookID*/, const QString& /*chapterId*/) { return false; }
};

} // namespace pelio
