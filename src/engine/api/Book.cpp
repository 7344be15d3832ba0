/*
 * Keeps the table of contents and the paginated chapters of a book that is read from a file or fed
 * as text. readContents appends to the tables part by part, while feed and paginate get pages from
 * layOut and store them by chapter. Reading and layout run outside m_mutex, so lookups need not
 * wait for them. Where both mutexes are needed, m_readingMutex is taken first.
 */
#include "engine/api/Book.h"

#include "engine/api/Engine.h"
#include "engine/document/PlainText.h"
#include "engine/layout/Paginator.h"
#include "engine/util/Unicode.h"

#include <climits>

namespace eko {
namespace {

std::string titleOf(const Document& document) {
    const bool hasTitle = !document.blocks.empty() && document.blocks.front().kind == Block::Kind::ChapterTitle;
    return hasTitle ? toUtf8(document.textOf(document.blocks.front())) : "";
}

} // namespace

// The file must not be null. m_file is declared before m_metadata, so it is already set when the
// metadata is read from it.
Book::Book(std::unique_ptr<BookFile> file, std::string title)
    : m_file(std::move(file)), m_metadata(m_file->metadata()) {
    if (m_metadata.title.empty())
        m_metadata.title = std::move(title);
    if (!m_file->needsSplitting())
        readContents();
}

Book::Book(int expectedChapterCount, std::string title)
    : m_metadata{std::move(title), "", ""}, m_chapterCount(std::max(0, expectedChapterCount)) {}

void Book::readContents(int chapters) {
    if (isOnline())
        return;
    const std::lock_guard reading(m_readingMutex);
    // The count is taken after the wait for m_readingMutex, since the caller before may have read
    // enough already.
    const int known = chapterCount();
    if (hasAllContents() || (chapters >= 0 && known >= chapters))
        return;

    // Only the shortfall is asked for: with 4 chapters known and 10 wanted, 6 more are read.
    Contents contents = m_file->readContents(Engine::instance().settings().configDirectory + "/dic/txt_regex.dic",
                                             chapters < 0 ? -1 : chapters - known);

    const std::lock_guard lock(m_mutex);
    for (ChapterEntry& chapter : contents.chapters) {
        // When two chapters share a path, emplace keeps the first one, but the count still goes up
        // for both.
        m_chaptersByPath.emplace(chapter.path, m_chapterCount++);
        // An empty chapter counts as size 1, so no chapter has a zero share and the total can't be
        // 0 once there is a chapter. Sizes 0 and 300 give the bounds 0, 1 and 301.
        m_sizeBefore.push_back(m_sizeBefore.back() + static_cast<double>(std::max<uint64_t>(chapter.size, 1)));
        if (chapter.title.empty())
            chapter.title = m_metadata.title;
        m_contents.chapters.push_back(std::move(chapter));
    }
    for (CatalogEntry& entry : contents.catalog) {
        if (entry.title.empty())
            entry.title = m_metadata.title;
        m_contents.catalog.push_back(std::move(entry));
    }
    m_hasAllContents = contents.isComplete;
    // While parts are outstanding, the file's own total is used if it gives one: 300 read out of
    // 1000 ends at 0.3. Once all is read, the sum takes over and the last chapter ends at exactly
    // 1.
    m_totalSize =
        contents.totalSize > 0 && !contents.isComplete ? static_cast<double>(contents.totalSize) : m_sizeBefore.back();
}

bool Book::hasAllContents() const {
    const std::lock_guard lock(m_mutex);
    return isOnline() || m_hasAllContents;
}

int Book::chapterCount() const {
    const std::lock_guard lock(m_mutex);
    return m_chapterCount;
}

bool Book::hasChapter(int chapter) const {
    // The count stops at INT_MAX, so a chapter fed under that very number is found only through
    // its layout.
    return (chapter >= 0 && chapter < chapterCount()) || layoutOf(chapter);
}

std::optional<Book::ChapterInfo> Book::chapterInfo(int chapter) const {
    if (!hasChapter(chapter))
        return std::nullopt;

    ChapterInfo info;
    if (const std::shared_ptr<const Layout> layout = layoutOf(chapter)) {
        info.pageCount = static_cast<int>(layout->pages.size());
        info.title = titleOf(*layout->document);
    }

    // Locked only from here on, because hasChapter and layoutOf lock m_mutex themselves and it is
    // not recursive.
    const std::lock_guard lock(m_mutex);
    if (isOnline()) {
        // Sizes are not known online, so chapters get equal shares: chapter 1 of 4 runs from 0.25
        // to 0.5. The 1.0 below makes the sum a double, which can't overflow as an int would.
        info.start = static_cast<float>(chapter) / static_cast<float>(m_chapterCount);
        info.end = static_cast<float>(chapter + 1.0) / static_cast<float>(m_chapterCount);
    } else {
        info.title = m_contents.chapters[chapter].title;
        info.start = static_cast<float>(m_sizeBefore[chapter] / m_totalSize);
        info.end = static_cast<float>(m_sizeBefore[chapter + 1] / m_totalSize);
    }
    return info;
}

std::vector<CatalogEntry> Book::catalog() const {
    const std::lock_guard lock(m_mutex);
    return m_contents.catalog;
}

std::optional<int> Book::chapterAt(const std::string& path) const {
    const std::lock_guard lock(m_mutex);
    const auto found = m_chaptersByPath.find(path);
    return found == m_chaptersByPath.end() ? std::nullopt : std::optional(found->second);
}

std::shared_ptr<const Layout> Book::layOut(std::shared_ptr<const Document> document) const {
    auto layout = std::make_shared<Layout>(eko::paginate(std::move(document), Engine::instance().settings().layout));

    // A chapter that has yet to be bought can come without any text, and its page carries the offer.
    if (isOnline() && layout->pages.empty())
        layout->pages.emplace_back();
    return layout;
}

int Book::feed(int chapter, std::string_view title, std::string_view text) {
    // A chapter that has a layout is laid out again with the current settings, and the title and
    // text passed in are ignored. New text needs a depaginate first.
    const std::shared_ptr<const Layout> known = layoutOf(chapter);
    const std::shared_ptr<const Layout> layout =
        layOut(known ? known->document
                     : std::make_shared<Document>(documentFromText(toUtf16(title), withoutMarkup(toUtf16(text)))));

    const std::lock_guard lock(m_mutex);
    // Feeding chapter 12 of an expected 10 raises the count to 13. The inner min keeps the + 1
    // from overflowing.
    m_chapterCount = std::max(m_chapterCount, std::min(chapter, INT_MAX - 1) + 1);
    m_layouts[chapter] = layout;
    return static_cast<int>(layout->pages.size());
}

std::optional<int> Book::paginate(int chapter) {
    const std::shared_ptr<const Layout> known = layoutOf(chapter);
    std::shared_ptr<const Document> document = known    ? known->document
                                               : m_file ? m_file->loadChapter(chapter)
                                                        : nullptr;
    if (!document)
        return std::nullopt;
    const std::shared_ptr<const Layout> layout = layOut(document);

    // Text that was fed in the meantime must not be replaced by what it replaced.
    const std::lock_guard lock(m_mutex);
    const auto current = m_layouts.find(chapter);
    // The chapter was dropped during the layout, and putting it back would undo that.
    if (isOnline() && current == m_layouts.end())
        return std::nullopt;
    // The online test comes first because a file's chapter may have no entry yet, and `current`
    // must not be followed then.
    if (!isOnline() || current->second->document == document)
        m_layouts[chapter] = layout;
    return static_cast<int>(m_layouts[chapter]->pages.size());
}

// Online, the layout holds the book's only reference to the text, so the chapter must be fed again
// before it can be paginated.
void Book::depaginate(int chapter) {
    const std::lock_guard lock(m_mutex);
    m_layouts.erase(chapter);
}

std::shared_ptr<const Layout> Book::layoutOf(int chapter) const {
    const std::lock_guard lock(m_mutex);
    const auto found = m_layouts.find(chapter);
    return found == m_layouts.end() ? nullptr : found->second;
}

} // namespace eko
