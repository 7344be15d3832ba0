#include "engine/document/PlainText.h"
#include "engine/formats/BookFile.h"
#include "engine/formats/TextSplitter.h"
#include "engine/util/Unicode.h"

#include <algorithm>
#include <limits>
#include <mutex>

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

bool isUtf16(Charset charset) {
    return charset == Charset::Utf16LittleEndian || charset == Charset::Utf16BigEndian;
}

/// Line ends, tabs and page breaks, and the escape and end-of-file marks that old files carry.
bool isTextControl(unsigned char byte) {
    return (byte >= '\t' && byte <= '\r') || byte == 0x1A || byte == 0x1B;
}

/// A picture, an archive or a program renamed to .txt is refused rather than shelved as garbage: text has no NUL
/// bytes and hardly any other control characters, and most of what it has beyond ASCII decodes in its charset.
bool looksLikeText(const File& file, Charset charset) {
    if (isUtf16(charset))
        return true;
    constexpr size_t kBytesPerControl = 100; // more control characters than one in this many is no text
    constexpr size_t kDamageForgiven = 8;    // a few damaged characters are a damaged text, not a binary file
    const std::string bytes = file.read(0, kProbeSize);
    size_t controls = 0;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0)
            return false;
        controls += byte < 0x20 && !isTextControl(byte);
    }
    if (controls * kBytesPerControl > bytes.size())
        return false;

    Decoder decoder(charset);
    const std::u16string text = decoder.decode(std::string_view(bytes).substr(0, decoder.wholeCharacters(bytes)));
    const auto damaged = static_cast<size_t>(std::count(text.begin(), text.end(), kReplacementCharacter));
    const auto sound = static_cast<size_t>(std::count_if(
        text.begin(), text.end(), [](char16_t unit) { return unit > 0x7F && unit != kReplacementCharacter; }));
    return damaged <= std::max(sound, kDamageForgiven);
}

class TextFile final : public BookFile {
public:
    explicit TextFile(const std::string& path) : m_file(path), m_charset(charsetOf(m_file)) {}

    bool isOpen() const { return m_file.isOpen(); }

    bool isText() const { return looksLikeText(m_file, m_charset); }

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

    // A chapter weighs the bytes from its start to the next one's, so that the weights are final as soon as the
    // chapter is known, and add up to the file.
    Contents readContents(const std::string& patternFile, int count) override {
        if (!m_splitter)
            m_splitter = std::make_unique<TextSplitter>(m_file, m_charset, patternFile);
        std::vector<TextChapter> found =
            m_splitter->split(count < 0 ? std::numeric_limits<size_t>::max() : static_cast<size_t>(count));

        Contents contents{.isComplete = m_splitter->isDone(), .totalSize = m_file.size()};
        contents.chapters.reserve(found.size());
        contents.catalog.reserve(found.size());
        const std::lock_guard lock(m_mutex);
        for (size_t position = 0; position < found.size(); ++position) {
            TextChapter& chapter = found[position];
            const int index = static_cast<int>(m_chapters.size());
            const std::string path = "chapter-" + std::to_string(index);
            const uint64_t start = index == 0 ? 0 : chapter.start;
            const uint64_t end = position + 1 < found.size() ? found[position + 1].start : m_splitter->nextStart();
            contents.chapters.push_back({chapter.title, path, end - start});

            m_inVolume |= chapter.heading == HeadingKind::Volume;
            const int level = m_inVolume && chapter.heading == HeadingKind::Chapter ? 1 : 0;
            if (!chapter.continuesPrevious)
                contents.catalog.push_back({index, level, chapter.title, {path, ""}});
            m_chapters.push_back(std::move(chapter));
        }
        m_isSplit = m_splitter->isDone();
        return contents;
    }

    std::shared_ptr<const Document> loadChapter(int index) const override {
        // Chapters are added while the file is still being read.
        const auto [chapter, isOnlyChapter] = [&] {
            const std::lock_guard lock(m_mutex);
            return std::pair(m_chapters.at(index), m_isSplit && m_chapters.size() == 1);
        }();
        const std::string bytes = m_file.read(chapter.bodyStart, chapter.end - chapter.bodyStart);
        if (bytes.size() != chapter.end - chapter.bodyStart)
            return nullptr;

        // A few words before the first heading are the book's name, and look lost unless they are set as a title.
        const std::u16string text = Decoder(m_charset).decode(bytes);
        const bool isFrontPage = index == 0 && chapter.heading == HeadingKind::None && !isOnlyChapter;
        if (isFrontPage && toUtf8(trimmed(text)) == chapter.title)
            return std::make_shared<Document>(documentFromText(text, u""));

        const std::u16string title = chapter.heading == HeadingKind::None ? u"" : toUtf16(chapter.title);
        return std::make_shared<Document>(documentFromText(title, unwrapped(text)));
    }

private:
    File m_file;
    Charset m_charset;
    std::unique_ptr<TextSplitter> m_splitter;
    bool m_inVolume = false;

    mutable std::mutex m_mutex; // guards the chapters, which loading reads while splitting adds to them
    std::vector<TextChapter> m_chapters;
    bool m_isSplit = false;
};

} // namespace

OpenResult openTextFile(const std::string& path) {
    auto file = std::make_unique<TextFile>(path);
    if (!file->isOpen() || !file->isText())
        return OpenError::Damaged;
    if (!file->hasText())
        return OpenError::Empty;
    return file;
}

} // namespace eko
