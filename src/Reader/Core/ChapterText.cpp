/*
 * Compares a chapter's opening with its title and cuts a chapter to its preview, both counted in
 * UTF-16 units.
 */
#include "Reader/Core/ChapterText.h"

namespace pelio {
namespace {

// The text may hold this many more blanks than the title.
constexpr qsizetype kTitleSlack = 20;
constexpr qsizetype kPreviewLength = 150;
constexpr char16_t kIdeographicSpace = 0x3000;

bool isBlank(QChar character) {
    return character == kIdeographicSpace || (character.unicode() < 0x80 && character.isSpace());
}

} // namespace

qsizetype matchTitle(QStringView title, QStringView content) {
    if (title.isEmpty() || content.size() < title.size())
        return 0;

    const qsizetype window = std::min(content.size(), title.size() + kTitleSlack);
    qsizetype inTitle = 0;
    qsizetype inContent = 0;
    bool matched = false;
    // Blanks are skipped on whichever side has them: the title "A B" against "AB..." passes over
    // the title's blank and gives 2, the end within the content.
    while (inTitle < title.size() && inContent < window) {
        if (title[inTitle] == content[inContent]) {
            matched = true;
            ++inTitle;
            ++inContent;
        } else if (isBlank(title[inTitle])) {
            ++inTitle;
        } else if (isBlank(content[inContent])) {
            ++inContent;
        } else {
            return 0;
        }
    }
    return matched ? inContent : 0;
}

QString previewText(const QString& content) {
    if (content.size() <= kPreviewLength)
        return content;
    // A high surrogate at index 149 would lose its partner, so the cut then falls after 149 units,
    // not 150.
    const bool splitsPair = content[kPreviewLength - 1].isHighSurrogate();
    return content.left(splitsPair ? kPreviewLength - 1 : kPreviewLength);
}

} // namespace pelio
