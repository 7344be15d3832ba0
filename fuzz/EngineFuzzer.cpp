// Opens, paginates and renders whatever it is given. The first byte says what the rest is meant to be.

#include "engine/EpubWriter.h"
#include "engine/ReaderSetup.h"
#include "engine/formats/Package.h"

#include <cstdlib>
#include <unistd.h>

namespace {

constexpr int kMaxChapters = 4;
// Further pages of a chapter still have their bookmarks, sentences and objects read; they are only
// not drawn.
constexpr int kMaxRenderedPages = 2;

// The process id keeps fuzzers that run side by side out of each other's files.
const std::filesystem::path& scratch() {
    static const auto path = std::filesystem::temp_directory_path() / ("engine-fuzzer-" + std::to_string(getpid()));
    return path;
}

// Aborts so that the fuzzer records the input as a crash. Unlike assert, it also holds in builds
// with NDEBUG.
void require(bool condition) {
    if (!condition)
        std::abort();
}

// Checks that a page's bookmark leads back to the same page, and that offsets grow strictly from
// page to page: 0, 250, 250 would abort. The start at -1 admits an offset of 0 on the first page.
// A page count of zero or less checks nothing.
void readChapter(EkoBookHandle book, int chapter, int pageCount) {
    static PageImage image;
    int previousOffset = -1;
    for (int page = 0; page < pageCount; ++page) {
        EkoBookmarkStruct* bookmark = eko_book_get_page_bookmark(book, chapter, page, 0, 0);
        require(bookmark && bookmark->offset > previousOffset && eko_book_get_bookmark_page(book, bookmark) == page);
        previousOffset = bookmark->offset;
        eko_free_bookmark(bookmark);

        sentencesOf(book, chapter, page);
        eko_free_object_info(eko_book_get_object_at(book, chapter, page, 0, 60, 110));
        // The left side is true from page 2 on, which skips the render; pages 0 and 1 must render
        // without an error.
        require(page >= kMaxRenderedPages || image.render(book, chapter, page) == EKO_OK);
    }
}

// Neither the handle nor the chapter count is required to be good, so the calls below also run on
// whatever a failed open returns.
void readBook(const std::filesystem::path& path) {
    const EkoBookHandle book = eko_book_open(path.c_str(), nullptr, "Book", nullptr);
    const int chapters = eko_book_generate_chapters(book, -1, 0);
    for (int chapter = 0; chapter < std::min(chapters, kMaxChapters); ++chapter) {
        eko_free_chapter_info(eko_book_get_chapter_info(book, chapter));
        readChapter(book, chapter, eko_book_paginate_chapter(book, chapter, 0, nullptr));
    }
    EkoCatalogNode* catalog = eko_book_get_catalog(book);
    for (const EkoCatalogNode* node = catalog; node; node = node->next) {
        // A catalogue entry must resolve to the chapter it names itself. The page lookup after it
        // is only run, and its result is not judged.
        require(eko_book_get_chapter_by_uri(book, node->uri) == node->chapterIndex);
        eko_book_get_page_by_uri(book, node->uri);
    }
    eko_free_catalog(catalog);
    eko_free_metadata(eko_book_get_metadata(book));
    eko_book_close(book);
}

void readFile(const std::string& name, const std::string& bytes) {
    writeFile(scratch() / name, bytes);
    readBook(scratch() / name);
}

/// A sound book with one entry replaced: mutations of a whole ZIP seldom get past its checksums.
void readEpubWith(const std::string& entry, const std::string& bytes) {
    Entries entries = epubOf({"<link rel='stylesheet' href='s.css'><h1 id='a'>Title</h1><div class='b'><p>Some <i>text"
                              "</i> 和汉字。</p><ul><li><a href='#a'><img src='picture'></a></ul></div>"},
                             "", "<item id='ncx' href='toc.ncx'/>");
    entries["OPS/text/s.css"] = entries["OPS/text/picture"] = entries["OPS/toc.ncx"] = "";
    // Set after the defaults, so that the fuzzed bytes win over an empty entry.
    entries[entry] = bytes;
    // The folder stays between inputs, so each entry is written again; otherwise the one replaced
    // by an earlier input would still be there.
    for (const auto& [name, content] : entries)
        writeFile(scratch() / "folder.epub" / name, content);
    readBook(scratch() / "folder.epub");
}

void readOnline(const std::string& text) {
    const EkoBookHandle book = eko_book_open_online(EKO_BOOK_TYPE_MARKUP_TEXT, "", 1, nullptr);
    EkoChapterContent content{};
    content.format = EKO_CONTENT_IN_MEMORY;
    // Points into `text`, which outlives the book. The length goes along, so zero bytes inside the
    // text do not shorten it.
    content.text = text.data();
    content.textLength = static_cast<int>(text.size());
    const int pageCount = eko_book_add_chapter_content(book, 0, &content, nullptr);
    // Even an empty text has to give a page.
    require(pageCount > 0);
    readChapter(book, 0, pageCount);
    eko_book_close(book);
}

} // namespace

// Runs once before the first input: the engine is started and the folder made here, and the folder
// is removed when the process exits normally.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startEngine();
    std::filesystem::create_directories(scratch());
    std::atexit([] { std::filesystem::remove_all(scratch()); });
    return 0;
}

// The bytes `x<p>` put `<p>` in place of the book's first chapter, while `t<p>` opens it as a text
// file. A first byte in neither map sends the rest to readOnline, so no input is turned away but
// the empty one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;

    const std::map<char, std::string> files{{'t', "book.txt"}, {'h', "book.html"}, {'z', "book.epub"}};
    const std::map<char, std::string> entries{{'x', "OPS/text/0.xhtml"},
                                              {'c', "OPS/text/s.css"},
                                              {'i', "OPS/text/picture"},
                                              {'p', "OPS/book.opf"},
                                              {'n', "OPS/toc.ncx"}};
    const auto kind = static_cast<char>(data[0]);
    const std::string bytes(data + 1, data + size);
    // A package read at a glance must be read as the parser reads it.
    if (kind == 'p') {
        // The scan may give up and return nothing; if it does answer, it must equal the full
        // parser's package.
        const std::optional<eko::Package> scanned = eko::scanPackage(bytes, entries.at(kind));
        require(!scanned || *scanned == eko::readPackage(bytes, entries.at(kind)));
    }
    if (files.contains(kind))
        readFile(files.at(kind), bytes);
    else if (entries.contains(kind))
        readEpubWith(entries.at(kind), bytes);
    else
        readOnline(bytes);
    return 0;
}
