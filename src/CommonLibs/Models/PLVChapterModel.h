#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace pelio {

// One entry of an online book's catalogue: a chapter or a volume heading. A plain value that workers may parse, verify
// and serialize; the questions about charging and files belong to the main thread.
struct PLVChapterModel {
    static constexpr quint32 kPrefixLengthMask = 0x0F; // of clientOpts: length of the numbering in front of the title
    static constexpr quint32 kFirstInVolume = 0x10;

    QString bookID;
    QString chapterId;
    QString volumeID;
    QString chapterName;
    qint64 chapterOrdid = 0;
    int payStatus = 0; // above 0 for paid content
    double chapterPrice = 0;
    bool isBuy = false;
    qint64 wordCount = 0;
    qint64 chapterUpdateTime = 0;
    quint32 clientOpts = 0;
    // From the partner's catalogue. Its record check covers only what the partner decides: the id and whether it is
    // paid; the partner keeps its purchases and prices itself.
    bool isPartner = false;
    QString verification;

    // Set by the catalogue, not stored: the position among the chapters, and among all entries.
    int chapterIndex = 0;
    int catalogIndex = 0;

    // A chapter object of the catalogue reply, with its digest; nothing when it is malformed or has no id.
    static std::optional<PLVChapterModel> fromReply(const QJsonObject& chapter, const QString& volumeID);
    static PLVChapterModel volume(const QString& volumeID, const QString& name, qint64 order);

    // The stored form. Reading does not verify it.
    static std::optional<PLVChapterModel> fromJsonString(const QString& json);
    QString getJsonString() const;

    // Renews the digest (and answers true), or answers whether the stored digest still fits.
    bool doVerification(bool renew);
    bool isVerified() const;
    void setChapterIsBuy();

    // Derives the length of the numbering from the title.
    void initClintOptions();

    bool isVolume() const { return !chapterId.isEmpty() && chapterId == volumeID; }
    bool isFirstChildInVol() const { return (clientOpts & kFirstInVolume) != 0; }
    void setFirstChildInVol(bool isFirst);
    // The title with a space after its numbering.
    QString trimmedName() const;
    // What follows the book's contentUrlBase; empty without a book id.
    QString contentURL() const;

    bool isNotFree() const;
    bool shouldCharge() const;
    bool isDownloaded() const;

    bool operator==(const PLVChapterModel&) const = default;

private:
    // The fields that a reply and the stored form spell alike.
    void takeSharedFields(const QJsonObject& json);
};

} // namespace pelio
