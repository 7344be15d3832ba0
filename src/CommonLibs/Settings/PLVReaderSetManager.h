#pragma once

#include "CommonLibs/Models/BookTypes.h"

#include <QJsonObject>
#include <QVariantMap>

#include <optional>

namespace pelio {

// What a user has chosen about buying a book's chapters without asking.
enum class BookAutoBuyStatus { NotSet = 0, On = 1, Off = 2 };

// Small reader settings kept in property lists: for each user and book whether its chapters are bought as the pages
// turn, and, for everyone on the device, the voice and speed of listening. Every call reads the disk afresh; the book
// files of the user who is current at the time are the ones used.
//
// Main thread only.
class PLVReaderSetManager {
public:
    static constexpr int kDefaultPlaySpeed = 50;

    static PLVReaderSetManager& sharedInstance();

    // The current user's directory, made when missing.
    QString getCurrentUserReadSetDir() const;
    // The file of the listening settings; nothing is made.
    QString getCurrentReadSetDir() const;

    // An id that is not one plain name of a file has no setting, and none can be stored for it.
    BookAutoBuyStatus getAutoBuyStatusByBookid(const QString& bookId) const;
    // Whether the file was written.
    bool setAutoBuy(const QString& bookId, bool isAuto);
    // Unix seconds of the last change; 0 without a readable one.
    qint64 getSetAutoBuyTime(const QString& bookId) const;

    // The online shelf books with auto-buy on, the latest switched on first. The list keeps the shelf's own records,
    // so that the figures filled in below show in it.
    BookList getAutoBuySetArray();
    // Copies the buy-record figures of the "data" of a buy-record reply into the books of the last list.
    void analyzeBuyrecordListData(const QJsonObject& data);

    void saveAudioBookLanguange(const QString& language);
    void saveAudioBookPlaySpeed(qint64 speed);
    // Nothing when the file is missing or unreadable.
    std::optional<QVariantMap> getAudioBookSet() const;
    qint64 getAudioBookPlaySpeed() const;
    QString getAudioBookLanguange() const;

private:
    PLVReaderSetManager() = default;

    // Nothing for an id that may not name a file.
    std::optional<QString> bookFilePath(const QString& bookId) const;
    void saveAudioBookValue(const QString& key, const QVariant& value);

    std::optional<BookList> m_autoBuySetArray;
};

} // namespace pelio
