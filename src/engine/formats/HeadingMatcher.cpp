/*
 * Sorts a line of text into a heading kind by trying PCRE2 patterns in the order they were added,
 * and the first that matches decides. The constructor builds that list, with the volume patterns
 * ahead of the rest. Both matching and the quick test on a line's first character write to the
 * patterns' match data, and the quick test also remembers its answers, so even the const methods
 * change shared state.
 */
#include "engine/formats/HeadingMatcher.h"

#include "engine/util/Owned.h"
#include "engine/util/Strings.h"
#include "engine/util/Unicode.h"

#include <fstream>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace eko {

struct HeadingMatcher::Pattern {
    HeadingKind kind;
    Owned<pcre2_code, pcre2_code_free> code;
    Owned<pcre2_match_data, pcre2_match_data_free> matchData;
};

HeadingMatcher::HeadingMatcher(const std::string& patternFile) {
    const std::string opening = "^[【\\[]?(?:正文 ?)?";
    // Up to twelve digits, each with a blank allowed around it, so that 第 十 二 章 is read like 第十二章.
    const std::string number =
        " ?(?:[0-9０-９零〇○一二两兩三四五六七八九十廿卅百千万萬壹贰貳叁參肆伍陆陸柒捌玖拾佰仟] ?){1,12}";

    // A title stands apart from the number and does not read like a sentence.
    const std::string title = "[】\\]]?(?:[ :：、.．·—（(【《-][^。；]{0,48}(?<![，,：]))?$";

    // One that follows without a gap must not continue the words before it, as in 第三回合 or 第一章的.
    const std::string closeTitle = "(?![合课課的是里裡就也都和了讲講说說写寫])[^。，,；：！？…“”]{1,24}$";

    const std::string englishNumber =
        "(?:\\d{1,4}|[IVXLC]{1,8}|(?i:(?:(?:twen|thir|for|fif|six|seven|eigh|nine)ty|(?:thir|four|fif|six|seven|eigh|"
        "nine)teen|one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve)(?:-[a-z]{3,5})?))";
    // A number followed by a lower-case word is prose: "Chapter 3 The Road" passes, while "Chapter
    // 3 of the book" and "Chapter 3 The road was long." do not.
    const std::string englishTitle = "(?:[.:]?| ?[.:—–-] ?[^a-z ].*| [^a-z].*[^.,;])$";

    add(HeadingKind::Volume, opening + "(?:第" + number + "[卷部集篇]|卷之?" + number + "|[上中下终終]卷)" + title);
    add(HeadingKind::Volume, opening + "第" + number + "卷" + closeTitle);

    bool hasOwnPatterns = false;
    std::ifstream file(patternFile);
    for (std::string line; std::getline(file, line);) {
        if (const std::string_view expression = trimmed(line); !expression.empty() && expression.front() != '#')
            hasOwnPatterns |= add(HeadingKind::Chapter, std::string(expression));
    }
    // One expression that compiles is enough to drop the built-in asides too; the volume patterns
    // stay. If none compiles, the built-in ones are used.
    if (hasOwnPatterns)
        return;

    // Only 章 and 回 may have a title without a gap: 第三章风起 is a heading, 第三节课 is not.
    add(HeadingKind::Chapter, opening + "第" + number + "(?:[章回节節话話]" + title + "|[章回]" + closeTitle + ")");
    add(HeadingKind::Chapter, "^(?i:chapter) " + englishNumber + englishTitle);
    add(HeadingKind::Aside, "^(?:Prologue|PROLOGUE|Epilogue|EPILOGUE)" + englishTitle);
    add(HeadingKind::Aside, opening +
                                "(?:楔 ?子|引 ?[子言]|前 ?言|[自代]?序(?: ?[章言幕曲])?|尾 ?[声聲]|[后後] ?[记記]|"
                                "[终終]章|番 ?外篇?(?:" +
                                number + "|之[^。，]{1,20})?)" + title);
}

HeadingMatcher::~HeadingMatcher() = default;

bool HeadingMatcher::add(HeadingKind kind, const std::string& expression) {
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    Pattern pattern{kind, nullptr, nullptr};
    pattern.code.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression.data()), expression.size(), PCRE2_UTF,
                                     &error, &errorOffset, nullptr));
    if (!pattern.code)
        return false;

    // Only a pattern that is tied to the start of the line says anything from the line's first character.
    uint32_t options = 0;
    // PCRE2 sets the anchored flag itself when every branch begins with ^, so it need not be asked
    // for at compilation.
    pcre2_pattern_info(pattern.code.get(), PCRE2_INFO_ALLOPTIONS, &options);
    m_isAnchored &= (options & PCRE2_ANCHORED) != 0;

    // The result can be ignored, as pcre2_match falls back to its interpreter where there is no
    // JIT code.
    pcre2_jit_compile(pattern.code.get(), PCRE2_JIT_COMPLETE);
    pattern.matchData.reset(pcre2_match_data_create(1, nullptr));
    m_patterns.push_back(std::move(pattern));
    return true;
}

HeadingKind HeadingMatcher::match(std::u16string_view line) const {
    if (line.empty() || line.size() > kMaxLength)
        return HeadingKind::None;

    const std::string subject = toUtf8(line);
    for (const Pattern& pattern : m_patterns) {
        // A match returns 0 when the pattern has groups that the single pair of offsets cannot
        // hold, so 0 counts as a match too.
        if (pcre2_match(pattern.code.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0,
                        PCRE2_NO_UTF_CHECK, pattern.matchData.get(), nullptr) >= 0)
            return pattern.kind;
    }
    return HeadingKind::None;
}

bool HeadingMatcher::mayBegin(char32_t character) const {
    constexpr char32_t kBasicPlaneSize = 0x10000;
    enum : uint8_t { kUnknown, kNever, kPerhaps };
    if (!m_isAnchored)
        return true;
    if (character >= kBasicPlaneSize)
        return mayBeginWithoutMemory(character);

    // One byte for each character, allocated at the first question; characters beyond the plane
    // would be out of its range.
    if (m_mayBegin.empty())
        m_mayBegin.resize(kBasicPlaneSize, kUnknown);
    uint8_t& known = m_mayBegin[character];
    if (known == kUnknown)
        known = mayBeginWithoutMemory(character) ? kPerhaps : kNever;
    return known == kPerhaps;
}

// A pattern that can match some line that begins with the character either matches the character alone or runs out of
// subject on the way, which a hard partial match reports.
bool HeadingMatcher::mayBeginWithoutMemory(char32_t character) const {
    std::u16string unit;
    appendCodePoint(unit, character);
    const std::string subject = toUtf8(unit);
    for (const Pattern& pattern : m_patterns) {
        // With the built-in patterns, 第 runs out of subject where the number should follow and
        // gives true, while T fails at once in each of them. The JIT code was made for complete
        // matches only.
        const int result =
            pcre2_match(pattern.code.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0,
                        PCRE2_PARTIAL_HARD | PCRE2_NO_JIT | PCRE2_NO_UTF_CHECK, pattern.matchData.get(), nullptr);
        if (result >= 0 || result == PCRE2_ERROR_PARTIAL)
            return true;
    }
    return false;
}

} // namespace eko
