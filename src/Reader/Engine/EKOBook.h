#pragma once

#include "Content/ReaderData/ReaderRecords.h"

#include <QImage>
#include <QList>
#include <QRect>

#include <optional>

struct _EkoBook;

namespace pelio {

// One open book of the engine. Its answers are plain values, so no engine record outlives a call. Safe on any thread.
// Counts and indexes are negative on failure; points and rectangles are in page pixels.
class EKOBook {
public:
    struct MetaData {
        QString title;
        QString author;
        QString coverPath;
    };
    struct ChapterInfo {
        QString title;
        int pageCount = -1; // negative until paginated
        float start = 0;    // shares of the whole book
        float end = 0;
    };
    struct Bookmark {
        int kind = 0;
        int chapterIndex = 0;
        int offset = 0;
    };
    // What lies under a point of a page.
    struct PageObject {
        QString link;
        // The rest is set for a picture that can be shown.
        QRect imageRect;
        QString imageEntry;
        QString imageFile;
    };
    struct Sentence {
        QString text;
        QList<QRect> lines;
    };

    // Takes the handle over. EKOReadEngine makes books.
    explicit EKOBook(_EkoBook* handle) : m_handle(handle) {}
    ~EKOBook();
    Q_DISABLE_COPY_MOVE(EKOBook)

    // Every book the engine opens is of a version it reads.
    static bool checkBookVerison() { return true; }
    MetaData getMetaData() const;
    QByteArray getObjectRawData(const QString& entryPath) const;

    // A text file has no chapters until they are generated, which reads all of it.
    int getChapterCount() const;
    int generateChapters();
    std::optional<ChapterInfo> getChapterInfo(int chapter) const;
    // The entries that have a target and a title, down to the given level.
    QList<EKOCatalogItem> getCatalog(int maximumLevel) const;

    // Both give the page count.
    int repaginateForChapterIndex(int chapter);
    int paginateAutoAddChapterForIndex(int chapter, const QString& title, const QString& text);
    void depaginateForChapterIndex(int chapter);

    // Draws over a premultiplied ARGB image of the page's size. Gives 0 when drawn, -1 when the engine could not draw
    // the page, and kNoPixels for an image without pixels.
    static constexpr int kNoPixels = -3;
    int renderToImage(QImage& image, int chapter, int page) const;

    std::optional<Bookmark> getBookMarkObject(int chapter, int page) const;
    int getPageIndex(const Bookmark& bookmark) const;
    int getPageIndexByURI(const QString& uri) const;
    int getChapterIndexByURI(const QString& uri) const;

    PageObject getObjectInfoByPos(QPointF point, int chapter, int page) const;
    QList<Sentence> getSentencesForChapter(int chapter, int page, QSize pageSize) const;

private:
    _EkoBook* m_handle;
};

} // namespace pelio
