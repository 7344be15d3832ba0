#pragma once

#include "CommonLibs/Models/ContentPorts.h"
#include "CommonLibs/Models/PLVBookReadingInfo.h"
#include "CommonLibs/User/UserPorts.h"

#include <QHash>

namespace pelio {

enum class ReadingTable { Online = 0, Local = 1 };

// The current user's reading records, held in memory and written in the background. They are loaded on first use and
// follow a change of user. Main thread only.
class ReadingRecords : public ReadingRecordSource, public ReadingRecordLoader {
public:
    // Reads both tables anew. The open book's record, which may be ahead of its row, stays as it is.
    void loadBookReadingInfos() override;
    void loadLocalBookReadingInfos();
    // Forgets what is in memory, after writing the open book's record.
    void clearAllLocalReadingInfos();
    // With `clearAllCurrentInfos`, the same; otherwise forgets only the records that still have rows in the older form
    // in the given table.
    void clearAllLocalReadingInfos(ReadingTable table, bool clearAllCurrentInfos);

    // By book id.
    const QHash<QString, ReadingInfoPtr>& currentUserReadingInfo();
    // Null when the book has none.
    ReadingInfoPtr getBookReadingInfoByBookID(const QString& bookID);
    // A record of the current user that is not stored yet; null for an empty id.
    ReadingInfoPtr newReadingInfoByBookID(const QString& bookID) const;
    // Keeps the record and writes it. False for null or a record without a book id.
    bool addOrUpdateBookReadingInfo(const ReadingInfoPtr& record);
    void deleteBookReadingInfoByBookID(const QString& bookID);

    // The record of the book that is open in the reader, or null.
    ReadingInfoPtr currentBookReadingInfo() const { return m_current; }
    void setCurrentBookReadingInfo(const ReadingInfoPtr& record);
    // Makes the book's record the current one, creating and storing it on first use.
    ReadingInfoPtr makeReadingInfoCurrent(const QString& bookID);
    // Writes every record held in memory again, as into a shelf file that has started afresh.
    void storeAllAgain();
    // Brings back the current user's places of the shelf's books that a damaged shelf file, set aside at `damagedPath`,
    // still holds in its bytes or its log's, where the fresh file has no place for the book or an older one. Their rows
    // are read as text, however little of the file's own order is left.
    void takeBackPlaces(const QString& damagedPath);

    // Hints that are shown once per device. The first is true for its first caller only.
    static bool isFirstOpenBookReader();
    static bool hasEverClickedAudioBook();
    static void userClickedAudioBook();
    static bool hasEverShowAudioBookGuide();
    static void afterShowAudioBookGuide();

private:
    ReadingInfoPtr readingRecord(const QString& bookID) override { return getBookReadingInfoByBookID(bookID); }

    void followUser();
    void loadTable(const QString& table);

    QString m_userId;
    QHash<QString, ReadingInfoPtr> m_records;
    ReadingInfoPtr m_current;
    // Noted while the shelf still knows the book: after a change of user it no longer does.
    QString m_currentTable;
};

} // namespace pelio
