#include "server/ReaderText.h"

#include "CommonLibs/Utilities/Text.h"

#include <QTextBoundaryFinder>
#include <QUrl>

namespace pelio::server {

namespace {

bool isLineBreakOrTab(QChar character) {
    return character == u'\n' || character == u'\r' || character == u'\t';
}

constexpr char32_t kZeroWidthJoiner = 0x200d;
constexpr char32_t kFirstTag = 0xe0020;
constexpr char32_t kLastTag = 0xe007f;

bool isFormat(char32_t point) {
    return QChar::category(point) == QChar::Other_Format;
}

// Format characters (zero-width spaces, marks and overrides of direction and the like) show nothing, but can hide a
// name or turn what follows them around. A joiner between two characters, as inside an emoji of a family, and the tags
// of a flag after its base are what make those pictures, and stay.
QString withoutFormatCharacters(const QString& text) {
    const QList<uint> points = text.toUcs4();
    QString kept;
    kept.reserve(text.size());
    bool followsShown = false;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const auto point = static_cast<char32_t>(points[i]);
        const bool beforeShown = i + 1 < points.size() && !isFormat(static_cast<char32_t>(points[i + 1])) &&
                                 !QChar::isSpace(static_cast<char32_t>(points[i + 1]));
        const bool isPartOfPicture =
            followsShown && ((point == kZeroWidthJoiner && beforeShown) || (point >= kFirstTag && point <= kLastTag));
        if (isFormat(point) && !isPartOfPicture)
            continue;
        kept.append(QString::fromUcs4(&point, 1));
        followsShown = !QChar::isSpace(point);
    }
    return kept;
}

QString cleanNickName(const QString& text) {
    return withoutFormatCharacters(withoutControlCharacters(text, false)).trimmed();
}

} // namespace

QString firstCharacters(const QString& text, int count) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int i = 0; i < count && end >= 0; ++i)
        end = finder.toNextBoundary();
    return end < 0 ? text : text.left(end);
}

QString profileField(const QString& typed) {
    return firstCharacters(withoutControlCharacters(typed, false).trimmed(), kLongestProfileField);
}

QString withoutControlCharacters(const QString& text, bool keepLineBreaks) {
    QString kept;
    kept.reserve(text.size());
    for (const QChar character : text) {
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
    return acceptedNickName(firstCharacters(cleanNickName(given), kLongestNickName)).value_or(QString());
}

} // namespace pelio::server
