#pragma once

#include <QByteArray>
#include <QString>

namespace pelio {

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
