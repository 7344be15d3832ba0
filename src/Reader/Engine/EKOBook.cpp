/*
 * Puts Qt types over the C interface of the reading engine, with one engine handle shared by all
 * the methods. Strings go in as UTF-8 and come back as QString copies, and records that the engine
 * allocates are released as soon as their fields have been copied, so no result points into engine
 * memory. Counts, page numbers and error codes pass through unchanged, which leaves it to the
 * caller to check the sign. A chapter is laid out first, from the book file or from text handed
 * in, and its pages are then drawn and searched for bookmarks, links, pictures and sentences.
 */
#include "Reader/Engine/EKOBook.h"

#include "engine/eko.h"

#include <memory>

namespace pelio {

// renderToImage gives this code without asking the engine, so it has to equal the engine's own for
// callers to need only one check.
static_assert(EKOBook::kNoPixels == EKO_ERROR_BAD_ARGUMENT);

namespace {

// Pairs a record with its matching free function. A null record is fine, since unique_ptr doesn't
// call its deleter on null; callers still test before reading fields.
template <class Record>
auto owned(Record* record, void (*free)(Record*)) {
    return std::unique_ptr<Record, void (*)(Record*)>(record, free);
}

// Turns edges into a corner and a size: left 10 and right 110 give x 10 and width 100.
QRect toRect(const EkoRectAreaStruct& area) {
    return {area.left, area.top, std::abs(area.right - area.left), std::abs(area.bottom - area.top)};
}

// Also vouches for `rect` and `image` being non-null, which getObjectInfoByPos relies on when it
// dereferences them.
bool isDisplayableImage(const EkoObjectStruct& object) {
    return object.kind == EKO_OBJECT_IMAGE && object.rect && object.image &&
           (object.image->flags & EKO_IMAGE_STATE_MASK) == EKO_IMAGE_DISPLAYABLE;
}

} // namespace

EKOBook::~EKOBook() {
    eko_book_close(m_handle);
}

EKOBook::MetaData EKOBook::getMetaData() const {
    const auto data = owned(eko_book_get_metadata(m_handle), eko_free_metadata);
    if (!data)
        return {};
    return {QString::fromUtf8(data->title), QString::fromUtf8(data->author), QString::fromUtf8(data->coverPath)};
}

QByteArray EKOBook::getObjectRawData(const QString& entryPath) const {
    if (entryPath.isEmpty())
        return {};
    // The temporary UTF-8 array lives until the call has returned. The length is passed explicitly
    // because raw data may contain zero bytes.
    const auto data = owned(eko_book_get_raw_data(m_handle, entryPath.toUtf8().constData()), eko_free_raw_data);
    return data ? QByteArray(data->bytes, data->length) : QByteArray();
}

int EKOBook::getChapterCount() const {
    return eko_book_get_chapter_count(m_handle);
}

int EKOBook::generateChapters() {
    return eko_book_generate_chapters(m_handle, -1, 0);
}

std::optional<EKOBook::ChapterInfo> EKOBook::getChapterInfo(int chapter) const {
    const auto info = owned(eko_book_get_chapter_info(m_handle, chapter), eko_free_chapter_info);
    if (!info)
        return std::nullopt;
    return ChapterInfo{QString::fromUtf8(info->title), info->pageCount, info->start, info->end};
}

QList<EKOCatalogItem> EKOBook::getCatalog(int maximumLevel) const {
    const auto nodes = owned(eko_book_get_catalog(m_handle), eko_free_catalog);
    QList<EKOCatalogItem> items;
    for (const EkoCatalogNode* node = nodes.get(); node; node = node->next) {
        const QString title = QString::fromUtf8(node->title);
        // Skipped nodes leave no gap, so a row number is a place in this list, not in the
        // engine's. With a maximum of 4, a node of level 5 is dropped and the walk goes on.
        if (!node->uri || title.isEmpty() || node->level > maximumLevel)
            continue;
        items.append({
            .displayName = title,
            .chapterIndex = node->chapterIndex,
            .chapterID = node->chapterIndex,
            .level = node->level,
            .uri = QString::fromUtf8(node->uri),
            .isDownloaded = true,
        });
    }
    return items;
}

int EKOBook::repaginateForChapterIndex(int chapter) {
    return eko_book_paginate_chapter(m_handle, chapter, 0, nullptr);
}

int EKOBook::paginateAutoAddChapterForIndex(int chapter, const QString& title, const QString& text) {
    if (text.isEmpty())
        return EKO_ERROR_FAILED;

    // Named variables, because `content` keeps bare pointers into both arrays until the engine
    // call below.
    const QByteArray titleBytes = title.toUtf8();
    const QByteArray textBytes = text.toUtf8();
    const EkoChapterContent content{
        .title = titleBytes.constData(),
        .identifier = "0",
        .format = EKO_CONTENT_IN_MEMORY,
        .text = textBytes.constData(),
        .textLength = static_cast<int>(textBytes.size()),
    };
    return eko_book_add_chapter_content(m_handle, chapter, &content, nullptr);
}

void EKOBook::depaginateForChapterIndex(int chapter) {
    eko_book_depaginate_chapter(m_handle, chapter);
}

int EKOBook::renderToImage(QImage& image, int chapter, int page) const {
    if (image.isNull())
        return kNoPixels;

    EkoBitmap bitmap{
        .format = 0,
        .width = image.width(),
        .height = image.height(),
        .bytesPerRow = static_cast<int>(image.bytesPerLine()),
        .byteSize = static_cast<int>(image.sizeInBytes()),
        .pixels = image.bits(),
    };
    return eko_book_render_page(m_handle, chapter, page, &bitmap, 0, 0, nullptr);
}

std::optional<EKOBook::Bookmark> EKOBook::getBookMarkObject(int chapter, int page) const {
    const auto bookmark = owned(eko_book_get_page_bookmark(m_handle, chapter, page, 0, 0), eko_free_bookmark);
    if (!bookmark)
        return std::nullopt;
    return Bookmark{bookmark->kind, bookmark->chapterIndex, bookmark->offset};
}

int EKOBook::getPageIndex(const Bookmark& bookmark) const {
    const EkoBookmarkStruct record{bookmark.kind, bookmark.chapterIndex, bookmark.offset, nullptr};
    return eko_book_get_bookmark_page(m_handle, &record);
}

int EKOBook::getPageIndexByURI(const QString& uri) const {
    return eko_book_get_page_by_uri(m_handle, uri.toUtf8().constData());
}

int EKOBook::getChapterIndexByURI(const QString& uri) const {
    return eko_book_get_chapter_by_uri(m_handle, uri.toUtf8().constData());
}

EKOBook::PageObject EKOBook::getObjectInfoByPos(QPointF point, int chapter, int page) const {
    const auto hit = owned(
        eko_book_get_object_at(m_handle, chapter, page, 0, static_cast<int>(point.x()), static_cast<int>(point.y())),
        eko_free_object_info);

    PageObject object;
    // Link and picture are tested separately, so a linked picture fills in both; a miss leaves the
    // object empty.
    if (hit && hit->link)
        object.link = QString::fromUtf8(hit->link->uri);
    if (hit && isDisplayableImage(*hit)) {
        object.imageRect = toRect(*hit->rect);
        object.imageEntry = QString::fromUtf8(hit->image->entryPath);
        object.imageFile = QString::fromUtf8(hit->image->extractedPath);
    }
    return object;
}

QList<EKOBook::Sentence> EKOBook::getSentencesForChapter(int chapter, int page, QSize pageSize) const {
    const EkoRectAreaStruct clip{0, 0, pageSize.width(), pageSize.height()};
    const auto records = owned(eko_book_get_sentences(m_handle, chapter, page, clip), eko_free_sentences);

    QList<Sentence> sentences;
    for (const EkoSentenceStruct* record = records.get(); record; record = record->next) {
        Sentence sentence{.text = QString::fromUtf8(record->text)};
        // A sentence that runs over three lines can't be covered by one rectangle, so each piece
        // keeps its own.
        for (int line = 0; line < record->rectCount; ++line)
            sentence.lines.append(toRect(record->rects[line]));
        sentences.append(sentence);
    }
    return sentences;
}

} // namespace pelio
