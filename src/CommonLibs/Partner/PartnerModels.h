#pragma once

#include "CommonLibs/Models/PLVBookModel.h"
#include "CommonLibs/Models/PLVChapterModel.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <optional>

namespace pelio {

// A partner's amount text read as its leading number ("0.12", "12元" gives 12); 0 when it starts with none.
double partnerAmount(const QString& text);

// Whether every required key holds a text and every optional key is missing or holds a text. A JSON null fails.
bool hasPartnerTextShape(const QJsonObject& reply, const QStringList& required, const QStringList& optional = {});

// An order page of the partner: what buying this chapter, the next ten or twenty, or the book costs, and the links
// that buy them. Fields hold the partner's texts as they came.
struct PLVMiguPurchaseModel {
    bool shouldRecharge = false; // the balance is too low: recharge first
    QString showName;
    QString orderMsg;
    QString orderUrl;
    QString fascOrderMsg;
    QString fascOrderUrl;
    QString chargeUrl;
    QString tenPrice;
    QString buyTenMsg;
    QString buyTenUrl;
    QString twentyPrice;
    QString buyTwentyMsg;
    QString buyTwentyUrl;
    QString marketPrice;
    QString marketVipPrice;
    QString ticketBalance;

    // Nothing when a required text is missing or a key holds something else than a text.
    static std::optional<PLVMiguPurchaseModel> fromOrderPage(const QJsonObject& page);
    // A balance-too-low page: "buyMsg" and "showName"; the book's price becomes the market price.
    static std::optional<PLVMiguPurchaseModel> fromRechargePage(const QJsonObject& page, double bookPrice);

    // Ten or twenty chapters from this one on can be bought together.
    bool canBatchBuy() const { return !buyTenUrl.isEmpty() || !buyTwentyUrl.isEmpty(); }

protected:
    void takeOrderFields(const QJsonObject& page);
};

// One answer of a picture question: its picture and the link that chooses it.
struct PLVMiguVerifyCodeAnswer {
    QString PicUrl;
    QString submitUrl;

    bool operator==(const PLVMiguVerifyCodeAnswer&) const = default;
};

// A picture question that must be answered before the order.
struct PLVMiguVerifyCodeModel : PLVMiguPurchaseModel {
    QList<PLVMiguVerifyCodeAnswer> answerModelList;
    QJsonArray answerList;
    QString isVip;
    QString monthId;
    QString ChapterName;
    QString verifyCodePicUrl;
    QString pageType;

    // Answers whose picture or link is missing are left out.
    static std::optional<PLVMiguVerifyCodeModel> fromQuestionPage(const QJsonObject& page);
};

// How many chapters a book gained after the one asked about.
struct PLVMiguBookStatusDataModel {
    int updateChapterNum = 0;
    QString status;
    QString nextChapterId;

    // "remainChapterNum" is a text, perhaps with group commas ("1,200"); 0 when it is missing or not a text.
    static PLVMiguBookStatusDataModel fromReply(const QJsonObject& reply);
    // "remainChapterNum" is a text, and so are "status" and "nextChapterId" where they are present.
    static bool isWellFormed(const QJsonObject& reply);
    QString description() const;
};

// The partner's book-information page as a record. The page is read as a dictionary wherever it is used.
struct MiguBookInfoModel {
    QString bookID;
    QString showName;
    QString bigCoverLogo;
    QString isOnShelf;
};

// What partner books do differently from the product's own. A partner book is a PLVBookModel whose bookSource is
// BookSource::Partner; its externalBid is the partner's id.
namespace MiguBook {

// A partner book sent by a store page; externalBid stays empty unless "type" is "migu".
BookPtr fromWebPage(const QJsonObject& dictionary);
// Takes the partner's information ("miguInfo" of the product's book information, or the partner's own page). False,
// and nothing changes, when a key is missing or not a text.
bool updateMiguBookInfo(PLVBookModel& book, const QJsonObject& info);
// Takes the product's book information and its "miguInfo", when there is one.
bool updateBookModelWithBookInfoDict(PLVBookModel& book, const QJsonObject& info);
// Rebuilds the chapter list from the partner's catalogue: a volume heading wherever "tomeName" changes.
void updateMiguChapterListWithDataArray(PLVBookModel& book, const QJsonArray& entries);

// A catalogue entry: "cid", "chapterName" and "feeType" must be texts. Character references are cut from the name.
std::optional<PLVChapterModel> chapterFromEntry(const QJsonObject& entry, int subIndex, qint64 volume);
PLVChapterModel volumeHeading(qint64 volume, const QString& name);

// "[#&]+[A-Za-z0-9]+;" removed until none is left.
QString strippedCharacterReferences(QString name);

bool canRead(const PLVBookModel& book);

// How long after its chapter list was rebuilt a partner book counts as just checked.
inline constexpr qint64 kRecheckSeconds = 120;
// The chapter list was rebuilt from the partner's catalogue at most that long ago. Never after the book was read back
// from storage, which keeps no such time.
bool recheck(const PLVBookModel& book);

} // namespace MiguBook
} // namespace pelio
