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
        if (xml.isDTD() && !xml.entityDeclarations().isEmpty())
            return {};
        if (!xml.isStartElement() || !std::exchange(isInRoot, true))
            continue;

        const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        if (!text.isEmpty())
            last = text;
    }
    return xml.hasError() ? QString() : last;
}

} // namespace

QString PLVEncryptAndUncryptManager::plvBase64Unencrypt(const QString& encoded) {
    // Whatever is not ASCII stays outside the Base64 alphabet.
    QByteArray letters = encoded.toUtf8();
    for (char& letter : letters)
        letter = rotated(letter);

    const auto bytes = QByteArray::fromBase64Encoding(letters, QByteArray::AbortOnBase64DecodingErrors);
    return bytes ? strictUtf8(*bytes) : QString();
}

QByteArray PLVEncryptAndUncryptManager::plvDecryptOfflineData(QByteArray data, char xorCode) {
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
