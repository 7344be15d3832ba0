#pragma once

#include "engine/formats/BookFile.h"
#include "engine/layout/Layout.h"

#include <map>
#include <mutex>

namespace eko {

/// An open book and its paginated chapters. The lock is held only to look a chapter up or to put one in: layouts never
/// change and are shared, so a render goes on undisturbed while its chapter is dropped or paginated again.
class Book {
public:
    struct ChapterInfo {
        std::string title;
        int pageCount = -1;
        float start = 0;
        float end = 0;
    };

    Book(std::unique_ptr<BookFile> file, std::string title);

    /// An online book, whose chapters are fed.
    Book(int expectedChapterCount, std::string title);

    bool isOnline() const { return !m_file; }
    const Metadata& metadata() const { return m_metadata; }
    const Container* container() const { return m_file ? m_file->container() : nullptr; }

    /// Reads on until at least `chapters` chapters are known, or all of them when negative. A text file and an EPUB
    /// are read in parts, so that the first chapter is there long before the rest of a large book is. One caller reads
    /// at a time; others wait for it, while every other call goes on.
    void readContents(int chapters = -1);
    bool hasAllContents() const;

    int chapterCount() const;
    bool hasChapter(int chapter) const;
    std::optional<ChapterInfo> chapterInfo(int chapter) const;
    std::vector<CatalogEntry> catalog() const;
    std::optional<int> chapterAt(const std::string& path) const;

    /// Returns the page count. A chapter that is paginated keeps the text it has.
    int feed(int chapter, std::string_view title, std::string_view text);

    /// The page count; nothing when the chapter is damaged or was never fed. The chapter must exist.
    std::optional<int> paginate(int chapter);
    void depaginate(int chapter);

    /// Null unless the chapter is paginated.
    std::shared_ptr<const Layout> layoutOf(int chapter) const;

private:
    std::shared_ptr<const Layout> layOut(std::shared_ptr<const Document> document) const;

    std::unique_ptr<BookFile> m_file;
    Metadata m_metadata;
    std::mutex m_readingMutex;

    mutable std::mutex m_mutex;
    int m_chapterCount = 0;
    bool m_hasAllContents = false;
    Contents m_contents;
    std::vector<double> m_sizeBefore = {0}; ///< for each chapter, and for the end of those known
    double m_totalSize = 0;                 ///< of the whole book
    std::unordered_map<std::string, int> m_chaptersByPath;
    std::map<int, std::shared_ptr<const Layout>> m_layouts;
};

} // namespace eko
