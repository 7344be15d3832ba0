#pragma once

#include <QImage>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// Emoji travel and are stored as text: a tag, "[" and a name and "]". On screen a known tag is a small picture. The
// emoji come in packages shipped in "comments/emoji.bundle": "PLVEmojiPackage.plist" lists the packages in order
// ("id" names the folder, "name" is optional), and each folder's "info.plist" gives its image folder ("id") and its
// emoji ("emojis": {"str": tag, "png": image file}) in order, beside an "icon-delete" picture for the board.
namespace pelio {

// One emoji, or the board's delete key.
struct PLVEmojiItem {
    QString id; // the package's image folder
    QString emojiStr;
    QString emojiPng;
    QImage pngImage;
    bool deleteBtn = false;
    QImage deleteImage;

    // `dic` gives "str" and "png" where they are texts. Images are loaded here, on whichever thread makes the item.
    static PLVEmojiItem make(const QString& id, const QVariantMap& dic, bool isDeleteBtn);
    // An item outside any package: its picture is the file `png` names itself, with no bundle folder before it.
    static PLVEmojiItem makeWithEmojiStr(const QString& str, const QString& png, bool isDeleteBtn);
};

struct PLVEmojiPackage {
    QString id;
    QString name;
    QList<PLVEmojiItem> emojis;
};

// Where a tag lies in a text, in UTF-16 units, brackets included.
struct EmojiTagRange {
    qsizetype start = 0;
    qsizetype length = 0;
};

namespace PLVEmojiManager {

QString bundlePath();
QString emojiPackagePath();
// Offered for the bundle's own data; nothing here reads it.
QString emojiJsonPath();
// Read once, on whichever thread asks first; every caller sees the finished list. Missing or damaged files give
// fewer packages (or none), never a failure.
const QList<PLVEmojiPackage>& emojiPackages();
QList<PLVEmojiItem> loadEmojisAtPackageName(const QString& packageId);
// The first emoji with exactly this tag, in package order.
std::optional<PLVEmojiItem> convertToEmojiWithString(const QString& tag);

// The next "[...]" at or after `from`: a "[" met before the "]" starts the tag afresh, and an unclosed "[" ends the
// search.
std::optional<EmojiTagRange> nextTag(const QString& text, qsizetype from);

// A piece of text with tags: plain text, or one known emoji.
struct Piece {
    QString text;
    std::optional<PLVEmojiItem> emoji;
};
// Known tags become emoji pieces; brackets that name no emoji stay text.
QList<Piece> splitTags(const QString& text);

// The text cut back to `n` units, or a little past them where the cut would split an emoji's tag, which is kept whole.
// A cut never splits a character.
// A JSON object whose values are all texts; nothing when the text is not valid JSON (the error goes to the log) or
// is any other value.
std::optional<QMap<QString, QString>> convertStringToDictionary(const QString& text);

QString cutToLength(const QString& text, qsizetype n);

} // namespace PLVEmojiManager
} // namespace pelio
