/*
 * Decodes the two kinds of chapter file. A downloaded file is XML whose last filled child goes
 * through rotation, Base64 and UTF-8; a file of an offline package is XORed with a single byte and
 * read as UTF-8. Each step is strict, because callers take an empty text for a missing or broken
 * file and ChapterFiles deletes downloads on that ground.
 */
#include "Content/Chapters/PLVEncryptAndUncryptManager.h"

#include <QStringDecoder>
#include <QXmlStreamReader>

namespace pelio {
namespace {

QString strictUtf8(const QByteArray& bytes) {
    // Stateless, so that a sequence cut off at the end is an error too.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    return decoder.hasError() ? QString() : text;
}

char rotated(char letter) {
    constexpr int kAlphabet = 26;
    for (const char first : {'a', 'A'}) {
        // 'N' lies 13 places after 'A', so (13 + 13) % 26 = 0 turns it into 'A'. Digits, '+', '/'
        // and '=' fall through unchanged.
        if (letter >= first && letter < first + kAlphabet)
            return static_cast<char>(first + (letter - first + kAlphabet / 2) % kAlphabet);
    }
    return letter;
}

QString lastChildText(const QByteArray& document) {
    QXmlStreamReader xml(document);
    QString last;
    bool isInRoot = false;

    while (!xml.atEnd()) {
        xml.readNext();
        // A document that declares entities is refused whole, so no chapter text can come from
        // expanding them.
        if (xml.isDTD() && !xml.entityDeclarations().isEmpty())
            return {};
        // The first start element is the root and is passed over. readElementText() then consumes
        // each child up to its end tag, so deeper elements are not mistaken for children.
        if (!xml.isStartElement() || !std::exchange(isInRoot, true))
            continue;

        const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        if (!text.isEmpty())
            last = text;
    }
    // An error anywhere, such as a missing closing tag, discards the text already found.
    return xml.hasError() ? QString() : last;
}

} // namespace

std::optional<QString> wcRot13(const QString& text) {
    QString result(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit >= 0x80)
            return std::nullopt;
        result[i] = QChar(rotated(static_cast<char>(unit)));
    }
    return result;
}

// For example, "FTx=" rotates to "SGk=", which is Base64 for "Hi".
std::optional<QString> wcDecryptString(const QString& text) {
    const std::optional<QString> letters = wcRot13(text);
    if (!letters)
        return std::nullopt;

    const auto bytes = QByteArray::fromBase64Encoding(letters->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        return std::nullopt;
    // Stateless, so that a sequence cut off at the end is an error too.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder(*bytes);
    return decoder.hasError() ? std::nullopt : std::optional(std::move(decoded));
}

QString PLVEncryptAndUncryptManager::plvBase64Unencrypt(const QString& encoded) {
    return encoded.isEmpty() ? QString() : wcDecryptString(encoded).value_or(QString());
}

QByteArray PLVEncryptAndUncryptManager::plvDecryptOfflineData(QByteArray data, char xorCode) {
    // A code of 0 would hand the bytes back undecoded, so an empty user id gives no text at all.
    if (xorCode == 0)
        return {};
    for (char& byte : data)
        byte ^= xorCode;
    return data;
}

QString PLVEncryptAndUncryptManager::onlineChapterText(const QByteArray& file) {
    return plvBase64Unencrypt(lastChildText(file));
}

bool PLVEncryptAndUncryptManager::isPartialDocument(const QByteArray& file) {
    QXmlStreamReader xml(file);
    while (!xml.atEnd()) {
        // Only the root's attribute counts and reading stops there. Bytes without any element are
        // not partial.
        if (xml.readNext() == QXmlStreamReader::StartElement)
            return xml.attributes().value(QStringLiteral("preview")) == QLatin1String("1");
    }
    return false;
}

QString PLVEncryptAndUncryptManager::offlineChapterText(const QByteArray& file, const QString& userId) {
    const char code = userId.isEmpty() ? 0 : userId.toUtf8().at(userId.size() - 1);
    return strictUtf8(plvDecryptOfflineData(file, code));
}

} // namespace pelio
