#pragma once

#include "CommonLibs/Models/ContentPorts.h"
#include "CommonLibs/Models/PLVBookModel.h"

#include <functional>

class QObject;

namespace pelio {

// Fetches, stores and loads the current user's catalogues. Main thread only; parsing and the database work happen in
// the background. A completion may be empty, may run before the call returns, and is dropped with its owner; the book
// and its table are changed all the same.
class CatalogKeeper : public ChapterListStore {
public:
    using Completion = std::function<void(bool)>;
    // Gets a new model made from the reply, with its catalogue; null without a network and on any failure.
    using FetchCompletion = std::function<void(const BookPtr&)>;

    static QString bookChaptersTableName(const QString& bookID);

    // A chapter number of 0 asks for the whole catalogue.
    static void fetchCatalogByBookID(const QString& bookID, qint64 chapterNumber, qint64 anyUpTime,
                                     const QObject* owner, FetchCompletion completion);
    // Just one chapter.
    static void fetchCatalogByBookID(const QString& bookID, qint64 chapterID, const QObject* owner,
                                     FetchCompletion completion);
    // Merges the reply into the book, then stores the book and its chapters. A failure changes nothing.
    static void fetchAndSaveCatalogByBookModel(const BookPtr& book, qint64 chapterNumber, qint64 anyUpTime,
                                               const QObject* owner, Completion completion);
    static void fetchAndSaveMiguCatalogByBookModel(const BookPtr& book, const QObject* owner, Completion completion);

    // Fills an empty catalogue from the table, and answers whether the book now has a catalogue that may be used
    // without asking the server (one that is already filled counts). A row that fails its verification ends the load:
    // the chapters read before it stay, and the book is marked to be fetched whole.
    static void loadChapterlistForBook(const BookPtr& book, const QObject* owner, Completion completion);
    // Both answer whether the write was queued; they need a book with a usable catalogue, and the update a table that
    // exists. Without a user the save leaves the table empty and answers true.
    static bool saveChapterlistForBook(const PLVBookModel& book);
    static bool updateSaveChapterlist(const QList<PLVChapterModel>& chapters, const PLVBookModel& book);
    static void clearChaptersWithBookID(const QString& bookID);

    // Single rows. Reading does not verify them.
    static void updateChapterWithBookID(const QString& bookID, const PLVChapterModel& chapter);
    static void updateChapterDownloadWithBookID(const QString& bookID, const QString& chapterId);
    static std::optional<PLVChapterModel> getChapterByBookID(const QString& bookID, const QString& chapterId);
    static std::optional<PLVChapterModel> getFirstChapterByBookID(const QString& bookID);

private:
    void storeChapterList(const PLVBookModel& book) override;
    void storeChangedChapters(const QList<PLVChapterModel>& chapters, const PLVBookModel& book) override;
};

} // namespace pelio
