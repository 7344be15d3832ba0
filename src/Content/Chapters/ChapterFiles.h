#pragma once

#include <QString>

namespace pelio {

// The three places where the current user may have one chapter. Make it on the main thread; it can then be read on
// any. The readers give an empty text when there is none, and delete a downloaded file that does not decode.
struct ChapterFiles {
    ChapterFiles(const QString& bookID, const QString& chapterId);

    QString online;
    QString offline;
    QString preview; // shared by all users
    QString userId;

    // False for ids that cannot name files.
    bool isValid() const { return !online.isEmpty() && !offline.isEmpty() && !preview.isEmpty(); }

    QString storedText() const;
    QString previewText() const;
    // Makes the preview the user's own chapter file, unless it holds only the chapter's beginning. False then.
    bool promotePreview() const;
};

} // namespace pelio
