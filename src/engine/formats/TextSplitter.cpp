/*
 * Walks a text file line by line and cuts it into chapters, whose places are byte offsets. split()
 * drives forEachLine(), which reads the file and finds the line ends, and hands each line to
 * Splitter::addLine(), which opens a chapter or a piece, or lengthens the last one. The last
 * chapter stays open between calls, and State keeps the offset behind the last line visited, so
 * that the next call goes on from there.
 */
#include "engine/formats/TextSplitter.h"

#include "engine/util/Unicode.h"

#include <optional>

namespace eko {
namespace {

// Must be at least kMaxLineBytes: forEachLine() visits nothing in a full read shorter than that,
// and would read the same place for ever.
constexpr size_t kReadSize = 256 << 10;
constexpr size_t kMaxLineBytes = 32 << 10;
constexpr size_t kMaxHeadingBytes = 256;
constexpr uint64_t kPieceBytes = 32 << 10;
constexpr uint64_t kMaxChapterBytes = 128 << 10;
// Pieces count towards this too. Once it is reached, no line is tried as a heading and the rest is
// cut by size alone.
constexpr size_t kMaxHeadings = 50'000;
constexpr size_t kFirstWordsLength = 20;

std::string firstWords(std::u16string_view line) {
    if (line.size() <= kFirstWordsLength)
        return toUtf8(line);
    // If the 20th unit is a high surrogate, 19 units are kept, so that no pair is torn.
    return toUtf8(line.substr(0, kFirstWordsLength - isHighSurrogate(line[kFirstWordsLength - 1]))) + "…";
}

class Splitter {
public:
    Splitter(Decoder& decoder, const HeadingMatcher& matcher) : m_decoder(decoder), m_matcher(matcher) {}

    void addLine(uint64_t offset, std::string_view bytes) {
        const bool mayBeHeading = bytes.size() <= kMaxHeadingBytes && m_given + m_chapters.size() < kMaxHeadings;
        // A full chapter is not closed at once: a blank line returns below without opening a
        // piece, so that the piece starts at a line with text.
        const bool needsPiece = m_chapters.empty() || isFull(m_chapters.back(), offset);
        const uint64_t end = offset + bytes.size();

        // Most lines are paragraphs, which the way they begin tells at once: only the others are decoded whole.
        if (mayBeHeading && !needsPiece) {
            const std::optional<char32_t> first = m_decoder.firstCharacter(bytes);
            // Returning before `end` moves keeps blank lines at the end of a chapter out of it. A
            // later line with text takes them in.
            if (!first)
                return;
            if (!m_matcher.mayBegin(*first)) {
                m_chapters.back().end = end;
                return;
            }
        }
        if (mayBeHeading || needsPiece) {
            const std::u16string line = simplified(m_decoder.decode(bytes));
            if (line.empty())
                return;

            const HeadingKind kind = mayBeHeading ? m_matcher.match(line) : HeadingKind::None;
            // A repeated heading opens nothing and lengthens the open chapter below, so it counts
            // as part of the body.
            if (kind != HeadingKind::None && !repeatsHeading(line))
                m_chapters.push_back({offset, end, end, kind, false, toUtf8(line)});
            else if (needsPiece)
                startPiece(offset, line);
        }
        // There is a chapter by now: an empty list sets needsPiece, and that branch adds one or
        // returns.
        m_chapters.back().end = end;
    }

    /// All but the last, which may go on, unless the file has ended.
    std::vector<TextChapter> takeCompleteChapters(bool hasEnded) {
        // max() keeps an empty list from wrapping around below zero.
        const size_t complete = hasEnded ? m_chapters.size() : std::max<size_t>(m_chapters.size(), 1) - 1;
        std::vector<TextChapter> taken(std::make_move_iterator(m_chapters.begin()),
                                       std::make_move_iterator(m_chapters.begin() + static_cast<ptrdiff_t>(complete)));
        m_chapters.erase(m_chapters.begin(), m_chapters.begin() + static_cast<ptrdiff_t>(complete));
        // Taking chapters leaves m_given + m_chapters.size() unchanged, so the limit on headings
        // falls at the same line however the calls are divided.
        m_given += complete;
        return taken;
    }

    size_t completeCount() const { return std::max<size_t>(m_chapters.size(), 1) - 1; }
    std::optional<uint64_t> openStart() const {
        return m_chapters.empty() ? std::nullopt : std::optional(m_chapters.back().start);
    }

private:
    // A chapter with a heading that starts at 0 is full for a line at 131072 or later, one without
    // a heading already at 32768.
    static bool isFull(const TextChapter& chapter, uint64_t offset) {
        return offset - chapter.start >= (chapter.heading == HeadingKind::None ? kPieceBytes : kMaxChapterBytes);
    }

    /// Novels copied from the web often carry each heading twice in a row.
    bool repeatsHeading(std::u16string_view line) const {
        // Equal ends mean that no text has followed the heading. A piece never matches, as its own
        // first line has moved its end.
        return !m_chapters.empty() && m_chapters.back().end == m_chapters.back().bodyStart &&
               m_chapters.back().title == toUtf8(line);
    }

    void startPiece(uint64_t offset, std::u16string_view line) {
        // The piece behind a headed chapter borrows the title. It has no heading itself, so a
        // piece that follows it is named by its first words.
        const bool continues = !m_chapters.empty() && m_chapters.back().heading != HeadingKind::None;
        m_chapters.push_back({offset, offset, offset, HeadingKind::None, continues,
                              continues ? m_chapters.back().title : firstWords(line)});
    }

    Decoder& m_decoder;
    const HeadingMatcher& m_matcher;
    std::vector<TextChapter> m_chapters; ///< those not given yet
    size_t m_given = 0;
};

} // namespace

void forEachLine(const File& file, const Decoder& decoder, const std::function<bool(uint64_t, std::string_view)>& visit,
                 uint64_t from) {
    std::string buffer(kReadSize, '\0');
    for (uint64_t offset = from; offset < file.size();) {
        const std::string_view read(buffer.data(), file.read(offset, buffer.data(), kReadSize));
        const bool isLast = read.size() < kReadSize;

        // Before the last read, a line is looked for in a full window, so where it ends does not
        // depend on where the buffer ends. The tail not visited is read again from `offset`.
        for (std::string_view rest = read; isLast ? !rest.empty() : rest.size() >= kMaxLineBytes;) {
            const std::string_view window = rest.substr(0, kMaxLineBytes);
            size_t length = decoder.lineLength(window);
            // Without a line end, a short window is the rest of the file and is taken whole; a
            // full one is cut between two characters.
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

struct TextSplitter::State {
    State(const File& file, Charset charset, const std::string& patternFile)
        : file(file), decoder(charset), matcher(patternFile), splitter(decoder, matcher) {}

    const File& file;
    // The decoder and the matcher must stand before the splitter, which is built from references
    // to them.
    Decoder decoder;
    HeadingMatcher matcher;
    Splitter splitter;
    uint64_t offset = 0; ///< behind the last line read
    bool isDone = false;
};

TextSplitter::TextSplitter(const File& file, Charset charset, const std::string& patternFile)
    : m_state(std::make_unique<State>(file, charset, patternFile)) {}

TextSplitter::~TextSplitter() = default;

std::vector<TextChapter> TextSplitter::split(size_t count) {
    State& state = *m_state;
    if (!state.isDone) {
        bool isStopped = false;
        forEachLine(
            state.file, state.decoder,
            [&](uint64_t offset, std::string_view bytes) {
                state.splitter.addLine(offset, bytes);
                state.offset = offset + bytes.size();
                // One line opens at most one chapter, so the walk stops at exactly `count` if that
                // is above 0.
                isStopped = state.splitter.completeCount() >= count;
                return !isStopped;
            },
            state.offset);
        // If the file's very last line stops the walk, isDone stays false; the next call then
        // visits nothing and gives the open chapter.
        state.isDone = !isStopped;
    }
    return state.splitter.takeCompleteChapters(state.isDone);
}

bool TextSplitter::isDone() const {
    return m_state->isDone;
}

uint64_t TextSplitter::nextStart() const {
    return m_state->isDone ? m_state->file.size() : m_state->splitter.openStart().value_or(m_state->file.size());
}

} // namespace eko
