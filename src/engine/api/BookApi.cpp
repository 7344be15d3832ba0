/*
 * Puts a C interface over Book, with handles that point to a struct derived from it. Calls on an
 * open book mostly go through answer or record, which turn away a null handle and run the body in
 * `guarded` with a fallback result. Numbers below 0 are error codes, and records are null on
 * failure. The page calls work on a stored layout, so the chapter has to be fed or paginated
 * first.
 */
#include "engine/api/Engine.h"
#include "engine/api/Guard.h"
#include "engine/api/Records.h"
#include "engine/containers/File.h"
#include "engine/paint/PagePainter.h"

using namespace eko;

// Gives the handle type a body. It takes over Book's constructors and adds no state of its own.
struct _EkoBook : Book {
    using Book::Book;
};

namespace {

// Passes the result through, so a call can end with it. The status may be null. Progress goes to
// 100 on failure too, and an error that is already set in the status is kept.
int report(EkoTaskStatus* status, int result) {
    if (status) {
        status->result = result;
        status->progress = 100;
        if (result < 0 && status->error == 0)
            status->error = result;
    }
    return result;
}

/// Runs a call that answers with a number or an error code.
template <typename Call>
int answer(EkoBookHandle book, int failure, Call call) {
    // The handle is tested before the call runs, so the lambdas may use the book without testing
    // it again.
    return book ? guarded<int>(failure, call) : EKO_ERROR_BAD_ARGUMENT;
}

/// Runs a call that answers with a record or null.
template <typename Record, typename Call>
Record* record(EkoBookHandle book, Call call) {
    return book ? guarded<Record*>(nullptr, call) : nullptr;
}

/// Null unless the chapter is paginated and has the page.
std::shared_ptr<const Layout> layoutWithPage(const Book& book, int chapter, int page) {
    // The caller gets a share in the layout, so its pages stay valid even if the chapter is
    // dropped or paginated again meanwhile.
    std::shared_ptr<const Layout> layout = book.layoutOf(chapter);
    return layout && page >= 0 && page < static_cast<int>(layout->pages.size()) ? layout : nullptr;
}

// Finds the page for a text offset. The offset comes from a callable because an anchor can be
// looked up only in the document, which is at hand once the layout is found. A chapter that exists
// without a layout gets a different error from one that does not exist.
template <typename OffsetIn>
int pageIn(const Book& book, int chapter, OffsetIn offsetIn) {
    const std::shared_ptr<const Layout> layout = book.layoutOf(chapter);
    if (!layout)
        return book.hasChapter(chapter) ? EKO_ERROR_NOT_PAGINATED : EKO_ERROR_NOT_FOUND;
    return layout->pages.empty() ? EKO_ERROR_UNAVAILABLE : layout->pageAt(offsetIn(*layout->document));
}

// For 100 by 50 pixels a row needs at least 400 bytes, in whole pixels, and the buffer 20000, as
// 20000 / 50 = 400. Dividing avoids a product that could overflow, and the size tests come first
// so that the height is not 0 there.
bool isUsable(const EkoBitmap& bitmap) {
    constexpr int kPixelSize = 4;
    return bitmap.format == 0 && bitmap.pixels && bitmap.width > 0 && bitmap.height > 0 &&
           bitmap.bytesPerRow % kPixelSize == 0 && bitmap.bytesPerRow / kPixelSize >= bitmap.width &&
           bitmap.byteSize / bitmap.height >= bitmap.bytesPerRow;
}

} // namespace

EkoBookHandle eko_book_open(const char* path, const EkoKeyDescriptor*, const char* title, EkoTaskStatus* status) {
    // Starts as a failure, so that the status also reports one when `guarded` falls back to null.
    int error = EKO_ERROR_FAILED;
    const EkoBookHandle book = guarded<EkoBookHandle>(nullptr, [&]() -> EkoBookHandle {
        OpenResult result = openBookFile(std::string(textOf(path)));
        if (const OpenError* reason = std::get_if<OpenError>(&result)) {
            // A damaged file keeps EKO_ERROR_FAILED and an empty one becomes EKO_ERROR_NOT_FOUND.
            // For other reasons EKO_OK together with a null book means that the status below is
            // left untouched.
            if (*reason != OpenError::Damaged)
                error = *reason == OpenError::Empty ? EKO_ERROR_NOT_FOUND : EKO_OK;
            return nullptr;
        }
        return new _EkoBook(std::get<0>(std::move(result)), std::string(textOf(title)));
    });
    if (book || error != EKO_OK)
        report(status, book ? EKO_OK : error);
    return book;
}

EkoBookHandle eko_book_open_online(EkoBookType format, const char*, int maxChapterCount, const char* title) {
    if (format != EKO_BOOK_TYPE_MARKUP_TEXT)
        return nullptr;
    // The count is only a starting value, which feeding a later chapter raises.
    return guarded<EkoBookHandle>(nullptr, [&] { return new _EkoBook(maxChapterCount, std::string(textOf(title))); });
}

// No other call may still be using the book, since its mutexes and tables go with it. Null is
// allowed.
void eko_book_close(EkoBookHandle book) {
    delete book;
}

EkoBookMetaData* eko_book_get_metadata(EkoBookHandle book) {
    return record<EkoBookMetaData>(book, [&] { return newRecord(book->metadata()); });
}

EkoObjectRawData* eko_book_get_raw_data(EkoBookHandle book, const char* entryPath) {
    return record<EkoObjectRawData>(book, [&] {
        // An online book has no container, so it answers null here.
        const auto bytes = book->container() && entryPath ? book->container()->read(entryPath) : std::nullopt;
        return bytes ? newRawData(*bytes) : nullptr;
    });
}

int eko_book_generate_chapters(EkoBookHandle book, int limit, int) {
    return answer(book, EKO_ERROR_FAILED, [&]() -> int {
        if (book->isOnline())
            return EKO_ERROR_NO_FILE;
        // The answer is the number of chapters known in all, not of those just read, so it can be
        // above the limit.
        book->readContents(limit < 0 ? -1 : limit);
        return book->chapterCount();
    });
}

int eko_book_has_all_chapters(EkoBookHandle book) {
    return answer(book, EKO_ERROR_FAILED, [&] { return book->hasAllContents() ? 1 : 0; });
}

int eko_book_get_chapter_count(EkoBookHandle book) {
    return answer(book, EKO_ERROR_FAILED, [&] { return book->chapterCount(); });
}

EkoChapterInfo* eko_book_get_chapter_info(EkoBookHandle book, int chapter) {
    return record<EkoChapterInfo>(book, [&] {
        const std::optional<Book::ChapterInfo> info = book->chapterInfo(chapter);
        return info ? newRecord(*info) : nullptr;
    });
}

EkoCatalogNode* eko_book_get_catalog(EkoBookHandle book) {
    return record<EkoCatalogNode>(book, [&] { return newRecord(book->catalog()); });
}

// Takes text from memory or from a file, for online books only. The result is the page count,
// because feeding also paginates.
int eko_book_add_chapter_content(EkoBookHandle book, int chapter, const EkoChapterContent* content,
                                 EkoTaskStatus* status) {
    const auto feed = [&]() -> int {
        if (!content || !book->isOnline())
            return EKO_ERROR_BAD_ARGUMENT;
        if (chapter < 0)
            return EKO_ERROR_NOT_FOUND;
        // A negative length would turn into a huge one in the string_view, so it is ruled out
        // first. The length alone bounds the text, which needs no closing zero.
        if (content->format == EKO_CONTENT_IN_MEMORY && content->text && content->textLength >= 0)
            return book->feed(chapter, textOf(content->title), std::string_view(content->text, content->textLength));

        const File file(content->format == EKO_CONTENT_IN_FILE && content->filePath ? content->filePath : "");
        // The size is checked before the read, so that an oversized file is not loaded into
        // memory.
        if (!file.isOpen() || file.size() > Container::kMaxEntrySize)
            return EKO_ERROR_NOT_PAGINATED;
        return book->feed(chapter, textOf(content->title), file.read(0, file.size()));
    };
    return report(status, answer(book, EKO_ERROR_NOT_PAGINATED, feed));
}

int eko_book_paginate_chapter(EkoBookHandle book, int chapter, int, EkoTaskStatus* status) {
    const auto paginate = [&]() -> int {
        // Book::paginate requires a chapter that exists, so this is settled first. An empty result
        // from it then means that the text could not be had.
        if (!book->hasChapter(chapter))
            return EKO_ERROR_NOT_FOUND;
        return book->paginate(chapter).value_or(EKO_ERROR_NOT_PAGINATED);
    };
    return report(status, answer(book, EKO_ERROR_NOT_PAGINATED, paginate));
}

void eko_book_depaginate_chapter(EkoBookHandle book, int chapter) {
    if (book)
        book->depaginate(chapter);
}

int eko_book_render_page(EkoBookHandle book, int chapter, int page, EkoBitmap* bitmap, int, int,
                         EkoTaskStatus* status) {
    const auto render = [&] {
        if (!bitmap)
            return EKO_ERROR_BAD_ARGUMENT;
        const std::shared_ptr<const Layout> layout = layoutWithPage(*book, chapter, page);
        const Bitmap target{static_cast<uint32_t*>(bitmap->pixels), bitmap->width, bitmap->height, bitmap->bytesPerRow};
        // The order matters: paintPage runs only after the page is known to exist and the bitmap's
        // sizes have been checked.
        const bool painted = layout && isUsable(*bitmap) &&
                             paintPage(*layout, page, Engine::instance().settings().palette, book->container(), target);
        return painted ? EKO_OK : EKO_ERROR_FAILED;
    };
    return report(status, answer(book, EKO_ERROR_FAILED, render));
}

EkoObjectStruct* eko_book_get_object_at(EkoBookHandle book, int chapter, int page, int, int x, int y) {
    return record<EkoObjectStruct>(book, [&] {
        const std::shared_ptr<const Layout> layout = layoutWithPage(*book, chapter, page);
        // Null stands both for a page that is not there and for a point that hits nothing.
        const auto hit = layout ? hitTest(*layout, page, static_cast<float>(x), static_cast<float>(y)) : std::nullopt;
        return hit ? newRecord(*hit) : nullptr;
    });
}

EkoSentenceStruct* eko_book_get_sentences(EkoBookHandle book, int chapter, int page, EkoRectAreaStruct clip) {
    return record<EkoSentenceStruct>(book, [&] {
        const std::shared_ptr<const Layout> layout = layoutWithPage(*book, chapter, page);
        const SentenceLimits limits = Engine::instance().settings().sentences;
        return layout ? newRecord(sentencesOn(*layout, page, limits), chapter, clip) : nullptr;
    });
}

EkoBookmarkStruct* eko_book_get_page_bookmark(EkoBookHandle book, int chapter, int page, int, int) {
    return record<EkoBookmarkStruct>(book, [&]() -> EkoBookmarkStruct* {
        const std::shared_ptr<const Layout> layout = layoutWithPage(*book, chapter, page);
        if (!layout)
            return nullptr;
        // The bookmark holds the text offset at which the page starts, not the page number. It can
        // therefore still be resolved after new settings have split the chapter differently.
        return new EkoBookmarkStruct{EKO_BOOKMARK_TEXT_OFFSET, chapter, static_cast<int>(layout->pages[page].start),
                                     nullptr};
    });
}

int eko_book_get_bookmark_chapter(EkoBookHandle book, const EkoBookmarkStruct* bookmark) {
    // Only the sign of the index is checked; whether the book has such a chapter is left to later
    // calls.
    return book && bookmark && bookmark->chapterIndex >= 0 ? bookmark->chapterIndex : EKO_ERROR_BAD_ARGUMENT;
}

int eko_book_get_bookmark_page(EkoBookHandle book, const EkoBookmarkStruct* bookmark) {
    // The range test relies on the order of the kinds, with EKO_BOOKMARK_CHAPTER_START lowest and
    // EKO_BOOKMARK_SOURCE_OFFSET highest.
    if (!bookmark || bookmark->kind < EKO_BOOKMARK_CHAPTER_START || bookmark->kind > EKO_BOOKMARK_SOURCE_OFFSET)
        return EKO_ERROR_BAD_ARGUMENT;
    // A chapter start ignores the stored offset, and a negative offset counts as 0, so both lead
    // to the chapter's beginning.
    const int offset = bookmark->kind == EKO_BOOKMARK_CHAPTER_START ? 0 : std::max(0, bookmark->offset);
    return answer(book, EKO_ERROR_FAILED,
                  [&] { return pageIn(*book, bookmark->chapterIndex, [&](const Document&) { return offset; }); });
}

int eko_book_get_chapter_by_uri(EkoBookHandle book, const char* uri) {
    // A null uri is passed on as a null book, so both get EKO_ERROR_BAD_ARGUMENT. A uri that can't
    // be resolved and a path that is no chapter both end as EKO_ERROR_NOT_FOUND.
    return answer(uri ? book : nullptr, EKO_ERROR_FAILED, [&] {
        const std::optional<Uri> target = Uri::resolve("", uri);
        return (target ? book->chapterAt(target->path) : std::nullopt).value_or(EKO_ERROR_NOT_FOUND);
    });
}

int eko_book_get_page_by_uri(EkoBookHandle book, const char* uri) {
    const int chapter = eko_book_get_chapter_by_uri(book, uri);
    if (chapter < 0)
        return chapter;
    return answer(book, EKO_ERROR_FAILED, [&] {
        return pageIn(*book, chapter, [&](const Document& document) {
            // The uri can be followed without a test, because the chapter lookup above has already
            // resolved it. A fragment that names no anchor leads to offset 0.
            const auto anchor = document.anchors.find(Uri::resolve("", uri)->fragment);
            return anchor == document.anchors.end() ? 0 : anchor->second;
        });
    });
}
