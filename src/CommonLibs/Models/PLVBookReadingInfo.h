#pragma once

#include "CommonLibs/Models/BookTypes.h"

#include <QString>

namespace pelio {

// Where one user stopped reading one book.
struct PLVBookReadingInfo {
    static constexpr QLatin1StringView kOnlineTable{"bookreadingrecords"};
    static constexpr QLatin1StringView kLocalTable{"LocalTableBookReadingRecord"};
    static constexpr qint64 kAutoBuyAllowance = 20;
    static constexpr qint64 kCharacterOffset = 1; // a currentOffsetType

    QString bookID;
    QString userID;
    qint64 readTime = 0;            // Unix seconds; 0 when never read
    qint64 currentChapterIndex = 0; // the chapter's id
    float readingProgress = -1;     // 0 to 1; negative when never read
    QString currentChapterName;
    qint64 currentChapterOffset = 0;
    qint64 currentOffsetType = 0;
    bool isAscending = true;
    qint64 autoBuyCount = kAutoBuyAllowance;

    // Null when the text is not a JSON object.
    static ReadingInfoPtr bookInfoModelWithDBJSONString(const QString& json);
    QString getJsonString() const;

    // Store the record as it is now, for its own user, at once or in the background. Main thread only.
    void save() const;
    void asyncSave() const;

    bool operator==(const PLVBookReadingInfo&) const = default;
};

} // namespace pelio
