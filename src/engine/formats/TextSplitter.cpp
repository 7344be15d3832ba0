#include "engine/formats/TextSplitter.h"

#include "engine/util/Unicode.h"

namespace eko {
namespace {

constexpr size_t kReadSize = 256 << 10;
constexpr size_t kMaxLineBytes = 32 << 10;
constexpr size_t kMaxHeadingBytes = 256;
constexpr uint64_t kPieceBytes = 32 << 10;
constexpr uint64_t kMaxChapterBytes = 128 << 10;
constexpr size_t kMaxHeadings = 50'000;
constexpr size_t kFirstWordsLength = 20;

std::string firstWords(std::u16string_view line) {
    if (line.size() <= kFirstWordsLength)
        return toUtf8(line);
    return toUtf8(line.substr(0, kFirstWordsLength - isHighSurrogate(line[kFirstWordsLength - 1]))) + "…";
}

class Splitter {
public:
    Splitter(Decoder& decoder, const HeadingMatcher& matcher) : m_decoder(decoder), m_matcher(matcher) {}

    void addLine(uint64_t offset, std::string_view bytes) {
        const bool mayBeHeading = bytes.size() <= kMaxHeadingBytes && m_chapters.size() < kMaxHeadings;
        const bool needsPiece = m_chapters.empty() || isFull(m_chapters.back(), offset);
        const uint64_t end = offset + bytes.size();

        if (mayBeHeading || needsPiece) {
            const std::u16string line = simplified(m_decoder.decode(bytes));
            if (line.empty())
                return;

            const HeadingKind kind = mayBeHeading ? m_matcher.match(line) : HeadingKind::None;
            if (kind != HeadingKind::None && !repeatsHeading(line))
                m_chapters.push_back({offset, end, end, kind, false, toUtf8(line)});
            else if (needsPiece)
                startPiece(offset, line);
        }
        m_chapters.back().end = end;
    }

    std::vector<TextChapter> takeChapters() { return std::move(m_chapters); }

private:
    static bool isFull(const TextChapter& chapter, uint64_t offset) {
        return offset - chapter.start >= (chapter.heading == HeadingKind::None ? kPieceBytes : kMaxChapterBytes);
    }

    /// Novels copied from the web often carry each heading twice in a row.
    bool repeatsHeading(std::u16string_view line) const {
        return !m_chapters.empty() && m_chapters.back().end == m_chapters.back().bodyStart &&
               m_chapters.back().title == toUtf8(line);
    }

    void startPiece(uint64_t offset, std::u16string_view line) {
        const bool continues = !m_chapters.empty() && m_chapters.back().heading != HeadingKind::None;
        m_chapters.push_back({offset, offset, offset, HeadingKind::None, continues,
                              continues ? m_chapters.back().title : firstWords(line)});
    }

    Decoder& m_decoder;
    const HeadingMatcher& m_matcher;
    std::vector<TextChapter> m_chapters;
};

} // namespace

void forEachLine(const File& file, const Decoder& decoder,
                 const std::function<bool(uint64_t, std::string_view)>& visit) {
    for (uint64_t offset = 0; offset < file.size();) {
        const std::string buffer = file.read(offset, kReadSize);
        const bool isLast = buffer.size() < kReadSize;

        for (std::string_view rest = buffer; isLast ? !rest.empty() : rest.size() >= kMaxLineBytes;) {
            const std::string_view window = rest.substr(0, kMaxLineBytes);
            size_t length = decoder.lineLength(window);
            if (length == std::string_view::npos)
                length = window.size() < kMaxLineBytes ? window.size() : decoder.wholeCharacters(window);
            if (!visit(offset, window.substr(0, length)))
                return;
            rest.remove_prefix(length);
            offset += length;
        }
        if (isLast)
            return;
    }
}

std::vector<TextChapter> splitText(const File& file, Charset charset, const HeadingMatcher& matcher) {
    Decoder decoder(charset);
    Splitter splitter(decoder, matcher);
    forEachLine(file, decoder, [&](uint64_t offset, std::string_view bytes) {
        splitter.addLine(offset, bytes);
        return true;
    });
    return splitter.takeChapters();
}

} // namespace eko
