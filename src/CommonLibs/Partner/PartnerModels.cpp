#include "CommonLibs/Partner/PartnerModels.h"

#include "CommonLibs/Utilities/Json.h"
#include "CommonLibs/Utilities/Text.h"
#include "Platform/System/Clock.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace pelio {
namespace {

using namespace Qt::StringLiterals;

const QStringList kOrderRequired{u"showName"_s, u"orderMsg"_s, u"orderUrl"_s, u"chargeUrl"_s};
const QStringList kOrderOptional{u"fascOrderMsg"_s, u"fascOrderUrl"_s,   u"buyTenMsg"_s,    u"tenPrice"_s,
                                 u"buyTenUrl"_s,    u"twentyPrice"_s,    u"buyTwentyMsg"_s, u"buyTwentyUrl"_s,
                                 u"marketPrice"_s,  u"marketVipPrice"_s, u"ticketBalance"_s};
const QStringList kInfoRequired{u"chapterSize"_s, u"isFree"_s,   u"chargeMode"_s, u"isOnShelf"_s,
                                u"price"_s,       u"showName"_s, u"status"_s,     u"lastChapterCid"_s};

QString text(const QJsonObject& object, QLatin1StringView key) {
    return object.value(key).toString();
}

} // namespace

double partnerAmount(const QString& text) {
    static const QRegularExpression kLeadingNumber(u"^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)"_s);
    const QRegularExpressionMatch match = kLeadingNumber.match(text);
    return match.hasMatch() ? match.captured(0).trimmed().toDouble() : 0;
}

bool hasPartnerTextShape(const QJsonObject& reply, const QStringList& required, const QStringList& optional) {
    for (const QString& key : required)
        if (!reply.value(key).isString())
            return false;
    for (const QString& key : optional)
        if (reply.contains(key) && !reply.value(key).isString())
            return false;
    return true;
}

void PLVMiguPurchaseModel::takeOrderFields(const QJsonObject& page) {
    showName = text(page, "showName"_L1);
    orderMsg = text(page, "orderMsg"_L1);
    orderUrl = text(page, "orderUrl"_L1);
    fascOrderMsg = text(page, "fascOrderMsg"_L1);
    fascOrderUrl = text(page, "fascOrderUrl"_L1);
    chargeUrl = text(page, "chargeUrl"_L1);
    tenPrice = text(page, "tenPrice"_L1);
    buyTenMsg = text(page, "buyTenMsg"_L1);
    buyTenUrl = text(page, "buyTenUrl"_L1);
    twentyPrice = text(page, "twentyPrice"_L1);
    buyTwentyMsg = text(page, "buyTwentyMsg"_L1);
    buyTwentyUrl = text(page, "buyTwentyUrl"_L1);
    marketPrice = text(page, "marketPrice"_L1);
    marketVipPrice = text(page, "marketVipPrice"_L1);
    ticketBalance = text(page, "ticketBalance"_L1);
}

std::optional<PLVMiguPurchaseModel> PLVMiguPurchaseModel::fromOrderPage(const QJsonObject& page) {
    if (!hasPartnerTextShape(page, kOrderRequired, kOrderOptional))
        return std::nullopt;
    PLVMiguPurchaseModel model;
    model.takeOrderFields(page);
    return model;
}

std::optional<PLVMiguPurchaseModel> PLVMiguPurchaseModel::fromRechargePage(const QJsonObject& page, double bookPrice) {
    if (!hasPartnerTextShape(page, {u"buyMsg"_s, u"showName"_s}))
        return std::nullopt;
    PLVMiguPurchaseModel model;
    model.shouldRecharge = true;
    model.showName = text(page, "showName"_L1);
    model.orderMsg = text(page, "buyMsg"_L1);
    model.marketPrice = QString::asprintf("%f", bookPrice);
    return model;
}

std::optional<PLVMiguVerifyCodeModel> PLVMiguVerifyCodeModel::fromQuestionPage(const QJsonObject& page) {
    // A question page is taken as it comes: it need not carry everything an order page does (a whole-book question
    // may come without a recharge link), and a field that is not a text stays empty.
    if (page.contains("answerList"_L1) && !page.value("answerList"_L1).isArray())
        return std::nullopt;

    PLVMiguVerifyCodeModel model;
    model.takeOrderFields(page);
    model.answerList = page.value("answerList"_L1).toArray();
    model.isVip = text(page, "isVip"_L1);
    model.monthId = text(page, "monthId"_L1);
    model.ChapterName = text(page, "ChapterName"_L1);
    model.verifyCodePicUrl = text(page, "verifyCodePicUrl"_L1);
    model.pageType = text(page, "pageType"_L1);
    // The keys of the n-th answer end in n, counted from 1.
    for (qsizetype i = 0; i < model.answerList.size(); ++i) {
        const QJsonObject answer = model.answerList[i].toObject();
        const QString number = QString::number(i + 1);
        PLVMiguVerifyCodeAnswer entry{answer.value("PicUrl"_L1 + number).toString(),
                                      answer.value("submitUrl"_L1 + number).toString()};
        if (!entry.PicUrl.isEmpty() && !entry.submitUrl.isEmpty())
            model.answerModelList << entry;
    }
    return model;
}

bool PLVMiguBookStatusDataModel::isWellFormed(const QJsonObject& reply) {
    return hasPartnerTextShape(reply, {u"remainChapterNum"_s}, {u"status"_s, u"nextChapterId"_s});
}

PLVMiguBookStatusDataModel PLVMiguBookStatusDataModel::fromReply(const QJsonObject& reply) {
    PLVMiguBookStatusDataModel model;
    QString remain = text(reply, "remainChapterNum"_L1);
    remain.remove(u',');
    // Its leading number, as far as it reaches ("12章" is 12).
    model.updateChapterNum = static_cast<int>(
        std::clamp<qint64>(integerValue(remain), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    model.status = text(reply, "status"_L1);
    model.nextChapterId = text(reply, "nextChapterId"_L1);
    return model;
}

QString PLVMiguBookStatusDataModel::description() const {
    return u"<PLVMiguBookStatusDataModel: 0x%1> status=%2, nextChapterId=%3, remainChapterNum=%4"_s
        .arg(QString::number(reinterpret_cast<quintptr>(this), 16), status, nextChapterId)
        .arg(updateChapterNum);
}

namespace MiguBook {

BookPtr fromWebPage(const QJsonObject& dictionary) {
    auto book = std::make_shared<PLVBookModel>();
    book->bookID = jsonText(dictionary["bookId"_L1]);
    book->bookName = jsonText(dictionary["bookName"_L1]);
    book->bookAuthor = jsonText(dictionary["author"_L1]);
    book->coverUrl = jsonText(dictionary["imgUrl"_L1]);
    if (jsonText(dictionary["type"_L1]) == "migu"_L1)
        book->externalBid = jsonText(dictionary["externalbid"_L1]);
    book->bookState = jsonInteger(dictionary["status"_L1]) == 1 ? BookState::Serializing : BookState::Finished;
    book->bookOpts = BookOption::Readable;
    book->bookSource = BookSource::Partner;
    book->updateStatus = UpdateStatus::Current;
    book->doVerification(true);
    book->prepareBookDir();
    return book;
}

bool updateMiguBookInfo(PLVBookModel& book, const QJsonObject& info) {
    if (!hasPartnerTextShape(info, kInfoRequired, {u"bookId"_s, u"bigCoverLogo"_s}))
        return false;

    if (const QString id = text(info, "bookId"_L1); !id.isEmpty())
        book.externalBid = id;
    if (const QString last = text(info, "lastChapterCid"_L1); !last.isEmpty())
        book.lastChapterCid = last;
    book.anyUpTime = Clock::secondsSinceEpoch();
    book.chapterNumber = integerValue(text(info, "chapterSize"_L1));
    book.bookName = text(info, "showName"_L1);
    book.bookState = text(info, "status"_L1) == "0"_L1 ? BookState::Serializing : BookState::Finished;
    if (integerValue(text(info, "isFree"_L1)) == 1) {
        book.payMode = PayMode::LimitedFree;
    } else {
        const qint64 charge = integerValue(text(info, "chargeMode"_L1));
        book.payMode = charge == 0 ? PayMode::Free : charge == 1 ? PayMode::WholeBook : PayMode::ByChapter;
    }
    book.price = partnerAmount(text(info, "price"_L1));
    // Withdrawn by the partner; nothing here puts a book back.
    if (integerValue(text(info, "isOnShelf"_L1)) == 0)
        book.bookOpts.setFlag(BookOption::Hidden);
    book.doVerification(true);
    return true;
}

bool updateBookModelWithBookInfoDict(PLVBookModel& book, const QJsonObject& info) {
    book.updateBookModelWithBookInfoDict(info);
    if (info.value("miguInfo"_L1).isObject() && !updateMiguBookInfo(book, info.value("miguInfo"_L1).toObject()))
        return false;
    book.bookSource = BookSource::Partner;
    book.infoVerify = true;
    book.doVerification(true);
    return true;
}

PLVChapterModel volumeHeading(qint64 volume, const QString& name) {
    PLVChapterModel heading = PLVChapterModel::volume(QString::number(volume), name, volume);
    heading.isPartner = true;
    heading.setFirstChildInVol(volume == 1);
    heading.doVerification(true);
    return heading;
}

QString strippedCharacterReferences(QString name) {
    static const QRegularExpression kReference(u"[#&]+[A-Za-z0-9]+;"_s);
    // A cut can join two halves into a new reference, so look again until nothing is found.
    for (QRegularExpressionMatch match = kReference.match(name); match.hasMatch(); match = kReference.match(name))
        name.remove(match.capturedStart(), match.capturedLength());
    return name;
}

std::optional<PLVChapterModel> chapterFromEntry(const QJsonObject& entry, int subIndex, qint64 volume) {
    if (entry.isEmpty() || !entry.value("cid"_L1).isString() || !entry.value("chapterName"_L1).isString() ||
        !entry.value("feeType"_L1).isString())
        return std::nullopt;
    PLVChapterModel chapter;
    chapter.isPartner = true;
    chapter.chapterId = text(entry, "cid"_L1);
    chapter.chapterName = strippedCharacterReferences(text(entry, "chapterName"_L1));
    chapter.payStatus = static_cast<int>(integerValue(text(entry, "feeType"_L1)));
    chapter.volumeID = QString::number(volume);
    chapter.initClintOptions();
    chapter.setFirstChildInVol(subIndex == 0);
    chapter.doVerification(true);
    return chapter;
}

void updateMiguChapterListWithDataArray(PLVBookModel& book, const QJsonArray& entries) {
    if (entries.isEmpty())
        return;
    book.initEmptyChapters();
    qint64 volume = 0;
    int subIndex = 0;
    std::optional<QString> currentVolume;
    for (const QJsonValue& value : entries) {
        const QJsonObject entry = value.toObject();
        // An entry without a volume name starts a nameless volume of its own.
        const QJsonValue tome = entry.value("tomeName"_L1);
        if (!currentVolume || !tome.isString() || tome.toString() != *currentVolume) {
            ++volume;
            book.addChapterModel(volumeHeading(volume, tome.toString()));
            subIndex = 0;
            currentVolume = tome.isString() ? std::optional(tome.toString()) : std::nullopt;
        }
        if (auto chapter = chapterFromEntry(entry, subIndex, volume)) {
            chapter->bookID = book.bookID;
            book.addChapterModel(*chapter);
            ++subIndex;
        }
    }
    book.badgeNumber = 0;
    book.updateStatus = UpdateStatus::Current;
    book.updateTime = Clock::now();
    book.updateClientOptions();
}

bool recheck(const PLVBookModel& book) {
    return book.updateTime && book.updateTime->secsTo(Clock::now()) <= kRecheckSeconds;
}

bool canRead(const PLVBookModel& book) {
    return book.isMiguBook() && book.canRead();
}

} // namespace MiguBook
} // namespace pelio
