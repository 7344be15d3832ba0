/*
 * Builds catalogue entries from a server reply, from a volume's data or from stored JSON, and
 * keeps a digest over the fields that decide about payment. Entries from the first two sources get
 * their numbering length and digest on the spot; stored ones keep what the row holds, so
 * isVerified() has to be asked before they are relied on. After a change to a field under the
 * digest, doVerification(true) must follow, or the check fails.
 */
#include "CommonLibs/Models/PLVChapterModel.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Models/Digest.h"
#include "CommonLibs/Utilities/Json.h"

namespace pelio {
namespace {

using namespace Qt::StringLiterals;

QString digestOf(const PLVChapterModel& chapter) {
    // The flag decides which fields are covered, so it has to be set before the digest is made. A
    // digest over all four fields does not fit once the entry is marked as a partner's.
    if (chapter.isPartner)
        return verificationDigest({chapter.chapterId, QString::number(chapter.payStatus)});
    // The price enters as text with three decimals, 1.5 as "1.500", so the digest does not hang on
    // how a number happens to be printed.
    return verificationDigest({chapter.chapterId, QString::number(chapter.payStatus), chapter.isBuy ? u"1"_s : u"0"_s,
                               QString::number(chapter.chapterPrice, 'f', 3)});
}

// The length of a numbering such as "第十二章" that the title follows without a blank; 0 when there is none.
quint32 numberingLength(QStringView title) {
    constexpr QStringView kNumerals = u"零〇一二两三四五六七八九十百千万";
    constexpr QStringView kUnits = u"章节回卷";

    if (!title.startsWith(u'第'))
        return 0;
    qsizetype unit = 1;
    // In "第十二章风起" the walk passes 十 and 二 and stops at index 3, on 章; the length is then 4.
    while (unit < title.size() && (title[unit].isDigit() || kNumerals.contains(title[unit])))
        ++unit;
    // Rejects a title without a numeral after 第, one that ends while still in the numerals, and
    // one like "第一次" whose numerals lead to something other than a unit.
    if (unit == 1 || unit == title.size() || !kUnits.contains(title[unit]))
        return 0;

    const qsizetype length = unit + 1;
    const bool blankFollows = length < title.size() && title[length].isSpace();
    // The length must fit into the four bits of the mask. A length of 16 would be 0x10, which is
    // kFirstInVolume, so a numbering longer than 15 characters counts as none.
    return blankFollows || length > PLVChapterModel::kPrefixLengthMask ? 0 : static_cast<quint32>(length);
}

} // namespace

std::optional<PLVChapterModel> PLVChapterModel::fromReply(const QJsonObject& chapter, const QString& volumeID) {
    // The shape is checked here because takeSharedFields() has no way to report a bad member.
    const bool isWellFormed = hasJsonShape(chapter, {{"chapterId", JsonKind::Text},
                                                     {"chapterName", JsonKind::Text},
                                                     {"chapterOrdid", JsonKind::Number},
                                                     {"payStatus", JsonKind::Number},
                                                     {"chapterPrice", JsonKind::Number},
                                                     {"wordCount", JsonKind::Number},
                                                     {"chapterUpdateTime", JsonKind::Number},
                                                     {"isBuy", JsonKind::Number}});
    PLVChapterModel model;
    model.chapterId = chapter["chapterId"_L1].toString();
    // A price below zero is as broken as a missing one.
    if (!isWellFormed || model.chapterId.isEmpty() || !isPossibleAmount(chapter["chapterPrice"_L1].toDouble()))
        return std::nullopt;

    model.volumeID = volumeID;
    model.takeSharedFields(chapter);
    // The order matters: the numbering is read from the title and the digest from the pay fields,
    // all of which takeSharedFields() has just filled in. The book id stays empty until the caller
    // sets it.
    model.initClintOptions();
    model.doVerification(true);
    return model;
}

PLVChapterModel PLVChapterModel::volume(const QString& volumeID, const QString& name, qint64 order) {
    PLVChapterModel model;
    // Equal ids are the mark by which isVolume() knows a heading.
    model.chapterId = volumeID;
    model.volumeID = volumeID;
    model.chapterName = name;
    model.chapterOrdid = order;
    model.initClintOptions();
    model.doVerification(true);
    return model;
}

std::optional<PLVChapterModel> PLVChapterModel::fromJsonString(const QString& json) {
    const std::optional<QJsonObject> stored = parseJsonObject(json.toUtf8());
    if (!stored)
        return std::nullopt;

    PLVChapterModel model;
    model.bookID = jsonText(stored->value("bookID"_L1));
    model.chapterId = jsonText(stored->value("chapterId"_L1));
    model.volumeID = jsonText(stored->value("volumeID"_L1));
    model.takeSharedFields(*stored);
    model.clientOpts = static_cast<quint32>(jsonInteger(stored->value("clientOpts"_L1)));
    model.isPartner = jsonBool(stored->value("isPartner"_L1));
    // Kept even when it does not fit, so that isVerified() can tell.
    model.verification = jsonText(stored->value("verification"_L1));
    return model;
}

void PLVChapterModel::takeSharedFields(const QJsonObject& json) {
    chapterName = jsonText(json["chapterName"_L1]);
    chapterOrdid = jsonInteger(json["chapterOrdid"_L1]);
    payStatus = static_cast<int>(jsonInteger(json["payStatus"_L1]));
    chapterPrice = jsonReal(json["chapterPrice"_L1]);
    // A reply sends this as a number while getJsonString() writes a boolean, so the one reader has
    // to take both.
    isBuy = jsonBool(json["isBuy"_L1]);
    wordCount = jsonInteger(json["wordCount"_L1]);
    chapterUpdateTime = jsonInteger(json["chapterUpdateTime"_L1]);
}

QString PLVChapterModel::getJsonString() const {
    // In the order in which the object keeps its keys, so that no insertion moves another.
    QJsonObject json;
    json.insert("bookID"_L1, bookID);
    json.insert("chapterId"_L1, chapterId);
    json.insert("chapterName"_L1, chapterName);
    json.insert("chapterOrdid"_L1, chapterOrdid);
    json.insert("chapterPrice"_L1, chapterPrice);
    json.insert("chapterUpdateTime"_L1, chapterUpdateTime);
    // Widened because QJsonValue has no constructor for an unsigned int, and the bare value would
    // be ambiguous.
    json.insert("clientOpts"_L1, qint64{clientOpts});
    json.insert("isBuy"_L1, isBuy);
    // Only where it is so: the rows of the product's own books stay as they were.
    if (isPartner)
        json.insert("isPartner"_L1, true);
    json.insert("payStatus"_L1, payStatus);
    json.insert("verification"_L1, verification);
    json.insert("volumeID"_L1, volumeID);
    json.insert("wordCount"_L1, wordCount);
    return toJsonText(json);
}

bool PLVChapterModel::doVerification(bool renew) {
    if (!renew)
        return isVerified();
    verification = digestOf(*this);
    return true;
}

bool PLVChapterModel::isVerified() const {
    // Worked out anew at each call, so a covered field changed since the last renewal shows up
    // here.
    return verification == digestOf(*this);
}

void PLVChapterModel::setChapterIsBuy() {
    isBuy = true;
    doVerification(true);
}

void PLVChapterModel::initClintOptions() {
    // Replaces the four length bits and leaves the others, so the first-in-volume flag survives.
    // Has to run again when the title changes.
    clientOpts = (clientOpts & ~kPrefixLengthMask) | numberingLength(chapterName);
}

void PLVChapterModel::setFirstChildInVol(bool isFirst) {
    clientOpts = isFirst ? clientOpts | kFirstInVolume : clientOpts & ~kFirstInVolume;
}

QString PLVChapterModel::trimmedName() const {
    const qsizetype prefix = clientOpts & kPrefixLengthMask;
    // No blank is added when the title is nothing but its numbering, or when a stored length
    // reaches past its end.
    if (prefix == 0 || prefix >= chapterName.size())
        return chapterName;
    // With a prefix of 4, "第十二章风起" becomes "第十二章 风起".
    return QString(chapterName).insert(prefix, ' ');
}

QString PLVChapterModel::contentURL() const {
    if (bookID.isEmpty())
        return {};
    // Book "12", chapter "34" and update time 5 give "_12_34_5_1_0.xml"; a new update time thus
    // gives a new address. The single arg() call fills all three places at once, so a "%2" inside
    // an id is not taken for a place.
    return u"_%1_%2_%3_1_0.xml"_s.arg(bookID, chapterId, QString::number(chapterUpdateTime));
}

bool PLVChapterModel::isNotFree() const {
    // Where the app version is not a charged one, paid chapters count as free too.
    return payStatus > 0 && PLVAppInfoManager::sharedInstance().isChargedAppVer();
}

bool PLVChapterModel::shouldCharge() const {
    return !isBuy && isNotFree();
}

bool PLVChapterModel::isDownloaded() const {
    return PLVFileManager::sharedInstance().isChapterExsitByBookID(bookID, chapterId);
}

} // namespace pelio
