/*
 * Answers requests for chapter text with one job per target file, which looks on the disk first
 * and goes to the network only when that yields nothing. getChapterContentByChapterModel() finds
 * or starts the job and adds its caller to the waiting list; the job reports to finish(), which
 * takes it out of the map and answers everyone waiting. Partner books skip the jobs and go through
 * the PartnerContent port. Background work gets copies of the paths and flags, so it never touches
 * a job.
 */
#include "Content/Chapters/ChapterLoader.h"

#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Owned.h"
#include "CommonLibs/Utilities/Text.h"
#include "Content/Chapters/ChapterFiles.h"
#include "Content/Download/ResumableDownload.h"
#include "Content/PartnerContent.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Port.h"
#include "Platform/System/Queues.h"

#include <QUrlQuery>

namespace pelio {

// One chapter on its way: looked for on the disk, then downloaded. Requests are merged from the first step on, so that
// none can miss the file on the disk and then miss its download as well.
class ChapterLoader::Job : public QObject {
public:
    // The payment state is settled here for the life of the job, so a purchase made during the
    // transfer does not change the file that it writes.
    Job(const PLVChapterModel& chapter, const PLVBookModel& book, ChapterFiles files)
        : bookID(chapter.bookID), m_files(std::move(files)), m_isPreview(mustBePaid(chapter, book)),
          m_canRead(book.canRead()) {
        if (!book.contentUrlBase.isEmpty())
            m_url = QUrl(book.contentUrlBase + chapter.contentURL());
        // Only a chapter that is not free and that the user may read in full is signed for; a
        // preview is requested at the plain address.
        if (!m_isPreview && chapter.isNotFree())
            signForBuyer(m_url, chapter, book.contentSeal);
    }

    void start(ContentCompletion done) {
        m_done = std::move(done);
        Queue::background().run(
            [files = m_files, isPreview = m_isPreview, canRead = m_canRead] { return find(files, isPreview, canRead); },
            this,
            [this](const ChapterContent& content) {
                // An empty result is final as well when the book cannot be read or its address
                // cannot be fetched.
                if (content.succeeded() || !m_canRead || !ResumableDownload::canFetch(m_url))
                    m_done(content);
                else
                    download();
            });
    }

    const QString bookID;
    QList<ContentCompletion> waiting;

private:
    // The server gives the whole of a paid chapter only to its buyer, who shows the seal that the catalogue gave them.
    static void signForBuyer(QUrl& url, const PLVChapterModel& chapter, const QString& seal) {
        const QString userId = PLVUserManager::sharedInstance().userId();
        const QString stamp = QString::number(Clock::secondsSinceEpoch());
        QUrlQuery query(url);
        query.addQueryItem("bookId", chapter.bookID);
        query.addQueryItem("chapterId", chapter.chapterId);
        query.addQueryItem("timestamp", stamp);
        query.addQueryItem("user_id", userId);
        query.addQueryItem("imei", PLVAppSettings::sharedInstance().DeviceID());
        // The digest runs over these values in this order with nothing between them, and must use
        // the same stamp as the query.
        query.addQueryItem(
            "sign", md5HexString(chapter.bookID + chapter.chapterId + stamp + userId + appConfig("signCatalog")));
        if (!seal.isEmpty())
            query.addQueryItem("seal", seal);
        url.setQuery(query);
    }

    // Runs in the background, hence static and given copies. isStored is true only for the user's
    // own files; a preview that has just been promoted leaves it false, so downloadChapter()
    // counts it as newly stored.
    static ChapterContent find(const ChapterFiles& files, bool isPreview, bool canRead) {
        if (const QString text = files.storedText(); !text.isEmpty())
            return {text, true};
        // A book that cannot be read is still served from the user's own files, but not from the
        // preview cache.
        if (!canRead)
            return {};

        // Read before promotePreview() moves the file away.
        const QString text = files.previewText();
        // The beginning of a chapter that has been bought since is no stand-in for the whole: fetch it.
        if (!text.isEmpty() && !isPreview && !files.promotePreview())
            return {};
        return {text};
    }

    void download() {
        auto* transfer = new ResumableDownload(m_url, m_isPreview ? m_files.preview : m_files.online, this);
        // The job is the context object, so a job destroyed by cancelChapterDownloads() is not
        // called back.
        connect(transfer, &ResumableDownload::finished, this, [this](bool succeeded) {
            if (!succeeded)
                return m_done({});
            // The new file is read back through the usual decoders, so a reply that does not
            // decode is deleted instead of kept. isStored stays false, which marks the text as
            // freshly fetched.
            Queue::background().run(
                [files = m_files, isPreview = m_isPreview] {
                    return ChapterContent{isPreview ? files.previewText() : files.storedText()};
                },
                this, m_done);
        });
    }

    const ChapterFiles m_files;
    const bool m_isPreview;
    const bool m_canRead;
    QUrl m_url;
    ContentCompletion m_done;
};

ChapterLoader::ChapterLoader() = default;
ChapterLoader::~ChapterLoader() = default;

bool ChapterLoader::mustBePaid(const PLVChapterModel& chapter, const PLVBookModel& book) {
    // For a partner book every pay status other than 0 means payment, until isStored() finds the
    // text.
    if (book.isMiguBook())
        return chapter.payStatus != 0 && !isStored(chapter, book);
    return chapter.shouldCharge() && !book.isMonthlyFreeForCurUser();
}

bool ChapterLoader::isStored(const PLVChapterModel& chapter, const PLVBookModel& book) {
    return book.isMiguBook() ? port<PartnerContent>().isChapterStored(book.bookID, chapter.chapterId)
                             : chapter.isDownloaded();
}

void ChapterLoader::getChapterContentByChapterModel(const PLVChapterModel& chapter, const BookPtr& book,
                                                    const QObject* owner, ContentCompletion completion) {
    const ContentCompletion answer = ownedBy(owner, std::move(completion));
    const ChapterFiles files(chapter.bookID, chapter.chapterId);
    if (!book || !files.isValid())
        return answer({});
    if (book->isMiguBook()) {
        // Only the partner's own chapters of this book go to the partner: any other would be asked for there under
        // the wrong id, and its text kept under this book.
        const std::optional<PLVChapterModel> own = book->catalog().entry(chapter.chapterId);
        if (chapter.bookID != book->bookID || !own || own->isVolume())
            return answer({});
        return port<PartnerContent>().handleMiguChapter(chapter, book, answer);
    }

    // The payment state picks the key. A chapter bought while its preview is on the way therefore
    // gets a second job with its own file, instead of joining the one that fetches the preview.
    const QString key = mustBePaid(chapter, *book) ? files.preview : files.online;
    std::unique_ptr<Job>& job = m_jobs[key];
    if (!job) {
        job = std::make_unique<Job>(chapter, *book, files);
        job->start([this, key](const ChapterContent& content) { finish(key, content); });
    }
    // This relies on the job not reporting before start() returns: finish() would have erased the
    // map entry that `job` refers to, and this caller would be missing from the list.
    job->waiting.append(answer);
}

// The job leaves the map before any answer runs, so a completion that asks for the same chapter
// again starts a new job and does not join a finished one.
void ChapterLoader::finish(const QString& key, const ChapterContent& content) {
    // The job is still on the stack.
    Job* job = m_jobs.extract(key).mapped().release();
    // Deletion waits for the event loop, which keeps the waiting list readable below.
    job->deleteLater();

    for (const ContentCompletion& answer : std::as_const(job->waiting))
        answer(content);
}

void ChapterLoader::downloadChapter(const PLVChapterModel& chapter, const BookPtr& book, const QObject* owner,
                                    std::function<void(bool)> completion) {
    const auto answer = ownedBy(owner, std::move(completion));
    // A stored file unlocks its chapter.
    if (!book || book->isMiguBook() || chapter.isVolume() || mustBePaid(chapter, *book))
        return answer(false);

    getChapterContentByChapterModel(chapter, book, processOwner(), [answer](const ChapterContent& content) {
        answer(content.succeeded() && !content.isStored);
    });
}

void ChapterLoader::cancelChapterDownloads(const QString& bookID) {
    // The answers are collected and run only after the map has settled, because a completion may
    // start a new request and change the map while erase_if() walks it.
    QList<ContentCompletion> waiting;
    std::erase_if(m_jobs, [&](const auto& entry) {
        const bool isOfBook = entry.second->bookID == bookID;
        if (isOfBook)
            waiting += entry.second->waiting;
        return isOfBook;
    });

    for (const ContentCompletion& answer : waiting)
        answer({});
}

QString ChapterLoader::getContentByBookID(const QString& bookID, const QString& chapterId) {
    return ChapterFiles(bookID, chapterId).storedText();
}

QString ChapterLoader::getProbationContentByBookID(const QString& bookID, const QString& chapterId) {
    return ChapterFiles(bookID, chapterId).previewText();
}

} // namespace pelio
