/*
 * Cleans text from readers and outside platforms before it is kept. Control characters go first,
 * then outer blanks, and only then is a length checked or cut, so that what is removed counts
 * towards no limit.
 */
#include "server/ReaderText.h"

#include "CommonLibs/Utilities/Text.h"

#include <QTextBoundaryFinder>
#include <QUrl>

namespace pelio::server {

namespace {

bool isLineBreakOrTab(QChar character) {
    return character == u'\n' || character == u'\r' || character == u'\t';
}

QString cleanNickName(const QString& text) {
    // Trimmed last, since removing a character at either end can bare a blank there.
    return withoutFormatCharacters(withoutControlCharacters(text, false)).trimmed();
}

} // namespace

QString firstCharacters(const QString& text, int count) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int i = 0; i < count && end >= 0; ++i)
        end = finder.toNextBoundary();
    // The finder gives -1 past the end: for 8 characters of "abc" the fourth step does, and the
    // whole text is returned.
    return end < 0 ? text : text.left(end);
}

QString profileField(const QString& typed) {
    return firstCharacters(withoutControlCharacters(typed, false).trimmed(), kLongestProfileField);
}

QString withoutControlCharacters(const QString& text, bool keepLineBreaks) {
    QString kept;
    kept.reserve(text.size());
    for (const QChar character : text) {
        // Halves of a surrogate pair have another category, so an emoji stays whole.
        if (character.category() != QChar::Other_Control || (keepLineBreaks && isLineBreakOrTab(character)))
            kept.append(character);
    }
    return kept;
}

QString pictureAddress(const QString& given) {
    const QString address = given.trimmed();
    const QUrl url(address, QUrl::StrictMode);
    const bool isWeb = url.isValid() && (url.scheme() == "http" || url.scheme() == "https") && !url.host().isEmpty();
    if (!isWeb || address.size() > kLongestPictureAddress || withoutControlCharacters(address, false) != address)
        return {};
    return address;
}

std::optional<QString> acceptedNickName(const QString& typed) {
    const QString nickName = cleanNickName(typed);
    const int length = characterCount(nickName);
    if (length < kShortestNickName || length > kLongestNickName)
        return std::nullopt;
    return nickName;
}

QString fittedNickName(const QString& given) {
    // The cut can end on a blank, which the second cleaning trims: "abcdefg hij" gives "abcdefg",
    // of 7 characters.
    return acceptedNickName(firstCharacters(cleanNickName(given), kLongestNickName)).value_or(QString());
}

} // namespace pelio::server
