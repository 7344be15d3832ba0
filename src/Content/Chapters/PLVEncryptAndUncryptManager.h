#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace pelio {

// Each letter of the Latin alphabet moved 13 places on within its case; every other character as it is. Twice gives
// the text back. Nothing for a text that is not ASCII.
std::optional<QString> wcRot13(const QString& text);
// The letters rotated, then strict Base64, then strict UTF-8: the coding of a downloaded chapter. Nothing when any
// step fails.
std::optional<QString> wcDecryptString(const QString& text);

// The codings of chapter texts. Each decoder gives an empty result for input that is not what it should be.
class PLVEncryptAndUncryptManager {
public:
    // UTF-8 in strict Base64 whose letters are rotated by 13.
    static QString plvBase64Unencrypt(const QString& encoded);
    // Every byte combined with the code, which must not be 0.
    static QByteArray plvDecryptOfflineData(QByteArray data, char xorCode);

    // An XML document, of whose root the last child with text holds the encoded chapter.
    static QString onlineChapterText(const QByteArray& file);
    // Whether the document holds only the beginning of its chapter, as the server gives a chapter to a reader who has
    // not bought it.
    static bool isPartialDocument(const QByteArray& file);
    // A file of an offline package, coded with the last character of its user's id.
    static QString offlineChapterText(const QByteArray& file, const QString& userId);
};

} // namespace pelio
