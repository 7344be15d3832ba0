/*
 * Opens a single HTML page as a book of one chapter. The page is decoded and parsed once, on
 * opening, and the same document then serves both the contents and every request for the chapter.
 * The chapter and its catalogue entries share one fixed path, and only the anchors tell the
 * entries apart.
 */
#include "engine/containers/File.h"
#include "engine/document/HtmlReader.h"
#include "engine/formats/BookFile.h"
#include "engine/formats/Charset.h"

#include <algorithm>

namespace eko {
namespace {

const std::string kPagePath = "book.html";

/// One chapter, with its headings as the catalogue. The files beside it belong to other books and are never read.
class HtmlFile final : public BookFile {
public:
    HtmlFile(std::string title, Document document)
        : m_title(std::move(title)), m_document(std::make_shared<Document>(std::move(document))) {}

    Metadata metadata() const override { return {m_title, "", ""}; }

    // The requested count is ignored, as there is only one chapter to give.
    Contents readContents(const std::string&, int) override {
        const std::vector<Heading>& headings = m_document->headings;
        Contents contents;
        contents.chapters.push_back({m_title, kPagePath, 1});

        // Levels are counted from the outermost heading present: h2, h3, h2 become 0, 1, 0.
        // Without headings this is the end iterator, which the loop below then never dereferences.
        const auto top = std::min_element(headings.begin(), headings.end(),
                                          [](const Heading& a, const Heading& b) { return a.level < b.level; });
        for (const Heading& heading : headings)
            contents.catalog.push_back({0, heading.level - top->level, heading.title, {kPagePath, heading.anchor}});
        if (contents.catalog.empty())
            contents.catalog.push_back({0, 0, m_title, {kPagePath, ""}});
        return contents;
    }

    std::shared_ptr<const Document> loadChapter(int) const override { return m_document; }

private:
    std::string m_title;
    std::shared_ptr<const Document> m_document;
};

} // namespace

OpenResult openHtmlFile(const std::string& path) {
    const File file(path);
    // Checked before the read, which takes the whole file into memory.
    if (!file.isOpen() || file.size() > Container::kMaxEntrySize)
        return OpenError::Damaged;

    const std::string markup = decodeToUtf8(file.read(0, file.size()));
    Document document = HtmlReader(nullptr, "").read(kPagePath, markup);
    if (document.blocks.empty())
        return OpenError::Empty;
    return std::make_unique<HtmlFile>(HtmlReader::titleOf(markup), std::move(document));
}

} // namespace eko
