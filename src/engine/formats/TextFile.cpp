#include "engine/document/PlainText.h"
#include "engine/formats/BookFile.h"
#include "engine/formats/TextSplitter.h"
#include "engine/util/Unicode.h"

#include <algorithm>

namespace eko {
namespace {

constexpr size_t kProbeSize = 64 << 10;

/// A file can begin with any amount of ASCII, which says nothing about its charset.
Charset charsetOf(const File& file) {
    for (uint64_t offset = 0; offset < file.size(); offset += kProbeSize) {
        const std::string bytes = file.read(offset, kProbeSize);
        if (std::any_of(bytes.begin(), bytes.end(), [](char c) { return c & 0x80; }))
            return detectCharset(file.read(offset, 2 * kProbeSize));
    }
    return Charset::Utf8;
}

class TextFile final : public BookFile {
public:
    explicit TextFile(const std::string& path) : m_file(path), m_charset(charsetOf(m_file)) {}

    bool isOpen() const { return m_file.isOpen(); }

    bool hasText() const {
        Decoder decoder(m_charset);
        bool found = false;
        forEachLine(m_file, decoder, [&](uint64_t, std::string_view bytes) {
            found = !trimmed(decoder.decode(bytes)).empty();
            return !found;
        });
        return found;
    }

    bool needsSplitting() const override { return true; }

    Contents readContents(const std::string& patternFile) override {
        m_chapters = splitText(m_file, m_charset, HeadingMatcher(patternFile));

        Contents contents;
        bool inVolume = false;
        for (const TextChapter& chapter : m_chapters) {
            const int index = static_cast<int>(contents.chapters.size());
            const std::string path = "chapter-" + std::to_string(index);
            contents.chapters.push_back({chapter.title, path, chapter.end - chapter.start});

            inVolume |= chapter.heading == HeadingKind::Volume;
            const int level = inVolume && chapter.heading == HeadingKind::Chapter ? 1 : 0;
            if (!chapter.continuesPrevious)
                contents.catalog.push_back({index, level, chapter.title, {path, ""}});
        }
        return contents;
    }

    std::shared_ptr<const Document> loadChapter(int index) const override {
        const TextChapter& chapter = m_chapters[index];
        const std::string bytes = m_file.read(chapter.bodyStart, chapter.end - chapter.bodyStart);
        if (bytes.size() != chapter.end - chapter.bodyStart)
            return nullptr;

        // A few words before the first heading are the book's name, and look lost unless they are set as a title.
        const std::u16string text = Decoder(m_charset).decode(bytes);
        const bool isFrontPage = index == 0 && chapter.heading == HeadingKind::None && m_chapters.size() > 1;
        if (isFrontPage && toUtf8(trimmed(text)) == chapter.title)
            return std::make_shared<Document>(documentFromText(text, u""));

        const std::u16string title = chapter.heading == HeadingKind::None ? u"" : toUtf16(chapter.title);
        return std::make_shared<Document>(documentFromText(title, unwrapped(text)));
    }

private:
    File m_file;
    Charset m_charset;
    std::vector<TextChapter> m_chapters;
};

} // namespace

OpenResult openTextFile(const std::string& path) {
    auto file = std::make_unique<TextFile>(path);
    if (!file->isOpen())
        return OpenError::Damaged;
    if (!file->hasText())
        return OpenError::Empty;
    return file;
}

} // namespace eko
