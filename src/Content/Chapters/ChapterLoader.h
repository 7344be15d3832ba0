#pragma once

#include "CommonLibs/Models/PLVBookModel.h"
#include "Content/Chapters/ChapterContent.h"

#include <map>
#include <memory>

class QObject;

namespace pelio {

// Gets the text of online chapters from their stored files, from the preview cache or from the server. Requests for a
// chapter that is on its way join the first one, so a file is fetched once. Main thread only; files are read in the
// background. A completion may be empty, may run before the call returns, and is dropped with its owner.
class ChapterLoader {
public:
    ChapterLoader();
    ~ChapterLoader();

    // The chapter charges, and no membership of the user covers its book. A partner chapter is the partner's to sell
    // until its text is kept here: the partner alone knows what the reader has bought, and says so with the text.
    static bool mustBePaid(const PLVChapterModel& chapter, const PLVBookModel& book);
    // Its text is on the phone: in the chapter files, or for a partner book in the partner's sealed store.
    static bool isStored(const PLVChapterModel& chapter, const PLVBookModel& book);

    // A chapter that must be paid goes to the preview cache, and moves from there once it need not be.
    void getChapterContentByChapterModel(const PLVChapterModel& chapter, const BookPtr& book, const QObject* owner,
                                         ContentCompletion completion);
    // Stores a chapter that the user may read in full. False also for one that was stored already.
    void downloadChapter(const PLVChapterModel& chapter, const BookPtr& book, const QObject* owner,
                         std::function<void(bool)> completion);
    // Fails the requests under way for a book whose files are about to be deleted.
    void cancelChapterDownloads(const QString& bookID);

    // These read at once. Empty when there is no such file or it does not decode.
    static QString getContentByBookID(const QString& bookID, const QString& chapterId);
    static QString getProbationContentByBookID(const QString& bookID, const QString& chapterId);

private:
    class Job;

    void finish(const QString& key, const ChapterContent& content);

    // By the file that each would write.
    std::map<QString, std::unique_ptr<Job>> m_jobs;
};

} // namespace pelio
