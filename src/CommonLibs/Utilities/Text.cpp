#include "CommonLibs/Utilities/Text.h"

#include "Platform/System/Resources.h"

#include <QCryptographicHash>
#include <QTextBoundaryFinder>
#include <QUrl>

#include <charconv>

namespace pelio {

namespace {

constexpr double kKilobyte = 1024;
constexpr double kMegabyte = 1024 * kKilobyte;
constexpr double kGigabyte = 1024 * kMegabyte;

template <class Number>
Number leadingNumber(const QString& text, Number fallback) {
    QByteArray digits = text.trimmed().toLatin1();
    if (digits.startsWith('+'))
        digits.remove(0, 1);

    // from_chars leaves the value alone when there is no number or it does not fit.
    Number value = fallback;
    std::from_chars(digits.constBegin(), digits.constEnd(), value);
    return value;
}

} // namespace

QString md5(const QString& text) {
    return md5HexString(text).toUpper();
}

QString md5HexString(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString urlEncoded(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString urlDecoded(const QString& text) {
    return QUrl::fromPercentEncoding(text.toUtf8());
}

qint64 integerValue(const QString& text, qint64 fallback) {
    return leadingNumber<qint64>(text, fallback);
}

quint64 unsignedIntegerValue(const QString& text) {
    return leadingNumber<quint64>(text, 0);
}

int characterCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

namespace {

constexpr char32_t kZeroWidthJoiner = 0x200d;
constexpr char32_t kFirstTag = 0xe0020;
constexpr char32_t kLastTag = 0xe007f;

bool isFormat(char32_t point) {
    return QChar::category(point) == QChar::Other_Format;
}

} // namespace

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

QString sizeStr(qint64 bytes) {
    if (bytes <= 0)
        return localized("StringDownloadManagerUnKnownSize");

    const auto size = static_cast<double>(bytes);
    if (size >= kGigabyte)
        return QString::number(size / kGigabyte, 'f', 1) + u'G';
    if (size >= kMegabyte)
        return QString::number(size / kMegabyte, 'f', 1) + u'M';
    if (size >= kKilobyte)
        return QString::number(size / kKilobyte, 'f', 1) + u'K';
    return QString::number(bytes) + u'B';
}

} // namespace pelio
