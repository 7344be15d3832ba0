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
