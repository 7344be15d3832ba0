/*
 * Runs an engine on a scratch folder, writes books there, opens them and turns what the engine
 * reports into plain values that tests can compare. A book goes from openPath through chapter
 * generation and pagination, and then its sentences, bookmarks or pixels are read. The current
 * book in m_book and the last rendered page in m_image are shared by the methods. What the engine
 * hands out is copied before it is freed, so results outlive the book.
 */
#include "engine/EngineTest.h"

#include <png.h>
#include <utility>

namespace {

// Grows the bounds to cover the rectangle. Empty bounds take the rectangle as it is, so no zero
// corner creeps in: {5,5,6,6} stays so, and adding {8,2,9,3} gives {5,2,9,6}.
void unite(std::optional<EkoRectAreaStruct>& bounds, const EkoRectAreaStruct& rect) {
    const EkoRectAreaStruct old = bounds.value_or(rect);
    bounds = {std::min(old.left, rect.left), std::min(old.top, rect.top), std::max(old.right, rect.right),
              std::max(old.bottom, rect.bottom)};
}

} // namespace

// A count of zero or below gives an empty string.
std::string repeated(const std::string& text, int count) {
    std::string result;
    while (count-- > 0)
        result += text;
    return result;
}

// Only these three ASCII bytes go, so UTF-8 characters stay whole, and tabs and wide blanks
// remain.
std::string withoutBlanks(std::string text) {
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n' || c == '\r'; });
    return text;
}

std::string pngOf(int width, int height, uint32_t color) {
    const std::vector<uint32_t> pixels(width * height, color);
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = width;
    png.height = height;
    // The color is 0xAARRGGBB, which a little-endian machine stores as the bytes B, G, R, A.
    png.format = PNG_FORMAT_BGRA;
    std::string bytes(PNG_IMAGE_PNG_SIZE_MAX(png), '\0');
    // Goes in as the room available and comes back as the bytes written, to which the result is
    // then cut.
    size_t size = bytes.size();
    png_image_write_to_memory(&png, bytes.data(), &size, 0, pixels.data(), 0, nullptr);
    return bytes.substr(0, size);
}

EngineTest::EngineTest() {
    // mkdtemp fills in the six X characters in place, so the pattern has to be a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "engine-test-XXXXXX").string();
    m_folder = mkdtemp(pattern.data());
    startEngine(m_folder.c_str());
}

EngineTest::~EngineTest() {
    // The book is closed before its engine goes, and the folder with its files is removed last.
    eko_book_close(m_book);
    eko_engine_destroy();
    std::filesystem::remove_all(m_folder);
}

int EngineTest::openPath(const std::filesystem::path& path) {
    EkoTaskStatus status{};
    // The new book is opened before the old one is closed, and m_book takes whatever the open
    // returned, even after an error. "Given" is the title tests expect when the book names none.
    eko_book_close(std::exchange(m_book, eko_book_open(path.c_str(), nullptr, "Given", &status)));
    return status.error;
}

int EngineTest::open(const std::string& name, const std::string& bytes) {
    writeFile(m_folder / name, bytes);
    // Keep the error of the open, since generating the chapters comes afterwards and its own
    // result is dropped.
    const int error = openPath(m_folder / name);
    eko_book_generate_chapters(m_book, -1, 0);
    return error;
}

int EngineTest::openEpub(const Entries& entries) {
    writeZip(m_folder / "book.epub", entries);
    const int error = openPath(m_folder / "book.epub");
    eko_book_generate_chapters(m_book, -1, 0);
    return error;
}

int EngineTest::openPage(const std::string& html, const Entries& otherEntries) {
    Entries entries = epubOf({html});
    // insert leaves existing keys alone, so other entries can add files but cannot replace the
    // page, container or package. The error of openEpub is dropped, and a failure shows in what
    // paginate returns.
    entries.insert(otherEntries.begin(), otherEntries.end());
    openEpub(entries);
    return paginate();
}

int EngineTest::feed(const std::string& text, const char* title, int chapter) {
    // The first call makes the online book and later calls add to the same one.
    if (!m_book)
        m_book = eko_book_open_online(EKO_BOOK_TYPE_MARKUP_TEXT, m_folder.c_str(), 0, nullptr);
    EkoChapterContent content{};
    content.title = title;
    content.identifier = "0";
    content.format = EKO_CONTENT_IN_MEMORY;
    // Points into the caller's string without copying, with the length counted in bytes.
    content.text = text.data();
    content.textLength = static_cast<int>(text.size());
    eko_book_depaginate_chapter(m_book, chapter);
    return eko_book_add_chapter_content(m_book, chapter, &content, nullptr);
}

int EngineTest::pageCount(int chapter) {
    EkoChapterInfo* info = eko_book_get_chapter_info(m_book, chapter);
    const int count = info ? info->pageCount : EKO_ERROR_NOT_FOUND;
    eko_free_chapter_info(info);
    return count;
}

int EngineTest::offsetOfPage(int page, int chapter) {
    EkoBookmarkStruct* bookmark = eko_book_get_page_bookmark(m_book, chapter, page, 0, 0);
    // A missing bookmark and one of another kind both give -1.
    const int offset = bookmark && bookmark->kind == EKO_BOOKMARK_TEXT_OFFSET ? bookmark->offset : -1;
    eko_free_bookmark(bookmark);
    return offset;
}

int EngineTest::pageOfOffset(int offset, int chapter, int kind) {
    const EkoBookmarkStruct bookmark{kind, chapter, offset, nullptr};
    return eko_book_get_bookmark_page(m_book, &bookmark);
}

std::vector<CatalogRow> EngineTest::catalog() {
    std::vector<CatalogRow> rows;
    EkoCatalogNode* list = eko_book_get_catalog(m_book);
    for (const EkoCatalogNode* node = list; node; node = node->next) {
        // Each row is also checked here: its address must lead back to the chapter it claims.
        EXPECT_EQ(eko_book_get_chapter_by_uri(m_book, node->uri), node->chapterIndex) << node->uri;
        rows.push_back({node->chapterIndex, node->level, node->title, node->uri});
    }
    eko_free_catalog(list);
    return rows;
}

std::vector<std::string> EngineTest::catalogTitles() {
    std::vector<std::string> titles;
    for (const CatalogRow& row : catalog())
        titles.push_back(repeated(">", row.level) + row.title);
    return titles;
}

std::vector<std::string> EngineTest::sentenceTexts(int chapter) {
    std::vector<std::string> texts;
    for (int page = 0; page < pageCount(chapter); ++page) {
        for (const PageSentence& sentence : sentencesOf(m_book, chapter, page))
            texts.push_back(sentence.text);
    }
    return texts;
}

std::string EngineTest::textOf(int chapter) {
    std::string text;
    for (const std::string& sentence : sentenceTexts(chapter))
        text += sentence;
    // Sentences are joined without a separator and lose their blanks, so expected texts are
    // written without them, "a b" as "ab".
    return withoutBlanks(text);
}

EkoRectAreaStruct EngineTest::rectOf(const std::string& start) {
    std::optional<EkoRectAreaStruct> bounds;
    for (const PageSentence& sentence : sentencesOf(m_book, 0, 0)) {
        // Only the first matching sentence counts. Its rectangles, which may be several, are
        // united; without a match the test fails and an empty rectangle comes back.
        if (bounds || !sentence.text.starts_with(start))
            continue;
        for (const EkoRectAreaStruct& rect : sentence.rects)
            unite(bounds, rect);
    }
    EXPECT_TRUE(bounds) << "no sentence begins with " << start;
    return bounds.value_or(EkoRectAreaStruct{});
}

std::optional<EkoRectAreaStruct> EngineTest::inkOf(int page, int chapter) {
    EXPECT_EQ(m_image.render(m_book, chapter, page), EKO_OK);
    std::optional<EkoRectAreaStruct> bounds;
    // One pointer walks the pixels row by row, so the loops must keep y outside and x inside.
    const uint32_t* pixel = m_image.pixels.data();
    for (int y = 0; y < kPageHeight; ++y) {
        for (int x = 0; x < kPageWidth; ++x) {
            // Zero means nothing was painted. Right and bottom lie one past the pixel, so a lone
            // one at (3, 4) gives {3, 4, 4, 5}.
            if (*pixel++)
                unite(bounds, {x, y, x + 1, y + 1});
        }
    }
    return bounds;
}

bool EngineTest::hasPixel(uint32_t color) const {
    // Looks at the page rendered last and matches the exact value, so blended edge pixels do not
    // count.
    return std::find(m_image.pixels.begin(), m_image.pixels.end(), color) != m_image.pixels.end();
}

void EngineTest::expectInkInsideMargins(int chapter) {
    // Painting is clipped, so text that ran over would be cut off rather than seen. Its rectangles tell.
    constexpr int kEmptyHalf = kEm / 2 + 1;
    for (int page = 0; page < pageCount(chapter); ++page) {
        for (const PageSentence& sentence : sentencesOf(m_book, chapter, page)) {
            EXPECT_FALSE(sentence.rects.empty()) << sentence.text;
            for (const EkoRectAreaStruct& rect : sentence.rects) {
                // The left edge may lie up to 36 / 2 + 1 = 19 pixels outside, so from 21 on, and
                // the right edge one pixel.
                EXPECT_TRUE(rect.left >= kContent.left - kEmptyHalf && rect.right <= kContent.right + 1 &&
                            rect.top >= kContent.top && rect.bottom <= kContent.bottom)
                    << sentence.text << " on page " << page;
            }
        }
    }
    const std::optional<EkoRectAreaStruct> ink = inkOf(0, chapter);
    // Stops here when the page is blank, as the next check reads the value. Ink gets no tolerance,
    // unlike the rectangles.
    ASSERT_TRUE(ink);
    EXPECT_TRUE(ink->left >= kContent.left && ink->right <= kContent.right && ink->top >= kContent.top &&
                ink->bottom <= kContent.bottom);
}
