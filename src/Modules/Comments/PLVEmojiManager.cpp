/*
 * Loads the emoji packages from the bundle's property lists and finds emoji tags in text. The
 * package list names the folders, each folder's info.plist names its emoji, and each emoji's
 * picture is loaded along with it. The result is kept for the life of the process and is what
 * convertToEmojiWithString searches. splitTags and cutToLength get bracketed candidates from
 * nextTag, and a candidate counts as an emoji only if that search finds it.
 */
#include "Modules/Comments/PLVEmojiManager.h"

#include "Platform/System/PropertyList.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Screen.h"

#include <QDebug>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextBoundaryFinder>

namespace pelio {
namespace {

// Pictures are drawn once at this size; cells and lines scale them down.
constexpr double kImagePoints = 32;

// A missing key and a value of another type both give an empty string; a number is not turned into
// text.
QString textAt(const QVariantMap& map, const char* key) {
    const QVariant value = map.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// "name" may leave out its extension.
QString imageFile(const QString& folder, const QString& name) {
    // The name is tried as given first, then as SVG, then as PNG, so an SVG wins over a PNG of the
    // same base name.
    const QString base = PLVEmojiManager::bundlePath() + u'/' + folder + u'/' + name;
    for (const QString& candidate : {base, base + ".svg", base + ".png"}) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return {};
}

QImage loadImage(const QString& folder, const QString& name) {
    const QString path = imageFile(folder, name);
    // An empty folder gives no picture, even if a file of that name lies directly in the bundle.
    if (path.isEmpty() || folder.isEmpty())
        return {};
    const double scale = screenScale();
    if (!path.endsWith(".svg"))
        return QImage(path);
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    // At a screen scale of 3 this is 96 pixels, and the ratio set at the end makes the image
    // measure 32 points again. The ratio has to come after the drawing: a painter opened on an
    // image that already had it would scale these pixel coordinates once more.
    const int pixels = qRound(kImagePoints * scale);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    painter.end();
    image.setDevicePixelRatio(scale);
    return image;
}

QList<PLVEmojiPackage> loadEmojiPackages() {
    QList<PLVEmojiPackage> packages;
    const QVariant list = PropertyList::read(PLVEmojiManager::emojiPackagePath());
    if (list.typeId() != QMetaType::QVariantList)
        return packages;
    for (const QVariant& element : list.toList()) {
        if (element.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap entry = element.toMap();
        const QString id = textAt(entry, "id");
        // An entry whose id is missing or not a string is skipped. One whose id is an empty string
        // stays in the list, as a package without emoji.
        if (id.isEmpty() && entry.value("id").typeId() != QMetaType::QString)
            continue;
        packages.append({id, textAt(entry, "name"), PLVEmojiManager::loadEmojisAtPackageName(id)});
    }
    return packages;
}

} // namespace

PLVEmojiItem PLVEmojiItem::make(const QString& id, const QVariantMap& dic, bool isDeleteBtn) {
    PLVEmojiItem item{
        .id = id, .emojiStr = textAt(dic, "str"), .emojiPng = textAt(dic, "png"), .deleteBtn = isDeleteBtn};
    // An item without a picture name, or whose file can't be loaded, is still made, with an empty
    // image. The delete picture is loaded only for delete keys.
    if (!item.emojiPng.isEmpty())
        item.pngImage = loadImage(id, item.emojiPng);
    if (isDeleteBtn)
        item.deleteImage = loadImage(id, "icon-delete");
    return item;
}

PLVEmojiItem PLVEmojiItem::makeWithEmojiStr(const QString& str, const QString& png, bool isDeleteBtn) {
    PLVEmojiItem item{.emojiStr = str, .emojiPng = png, .deleteBtn = isDeleteBtn};
    // Here png is handed to QImage as it is, as a file path, and is not looked up in a package
    // folder as in make.
    if (!png.isEmpty())
        item.pngImage = QImage(png);
    return item;
}

namespace PLVEmojiManager {

QString bundlePath() {
    static const QString path = resourcePath("comments/emoji.bundle");
    return path;
}

QString emojiPackagePath() {
    static const QString path = bundlePath() + "/PLVEmojiPackage.plist";
    return path;
}

QString emojiJsonPath() {
    static const QString path = bundlePath() + "/emoji.json";
    return path;
}

// All or nothing: {"a":"b"} gives one entry, but {"a":"b","c":1} gives no dictionary, because one
// value is not a string. An empty object gives an empty dictionary, which callers can tell from a
// failure.
std::optional<QMap<QString, QString>> convertStringToDictionary(const QString& text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning().noquote() << "emoji: not JSON:" << error.errorString();
        return std::nullopt;
    }
    if (!document.isObject())
        return std::nullopt;
    QMap<QString, QString> dictionary;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        dictionary.insert(it.key(), it.value().toString());
    }
    return dictionary;
}

const QList<PLVEmojiPackage>& emojiPackages() {
    // Loaded by the first call; a call from another thread meanwhile waits for it to finish.
    // Nothing that loadEmojiPackages calls may call emojiPackages() itself, since entering this
    // initialisation again on the same thread is undefined.
    static const QList<PLVEmojiPackage> packages = loadEmojiPackages();
    return packages;
}

QList<PLVEmojiItem> loadEmojisAtPackageName(const QString& packageId) {
    // A package id from the list names a folder of the bundle, and nothing outside it.
    if (packageId.isEmpty() || packageId.contains(u'/') || packageId.contains(u'\\') || packageId.startsWith(u'.'))
        return {};
    const QVariantMap info = PropertyList::read(bundlePath() + u'/' + packageId + "/info.plist").toMap();
    // Pictures are looked up under the id inside info.plist. Without one the items keep their tags
    // but have no pictures. An info.plist that gives no dictionary leaves the list empty.
    const QString folder = textAt(info, "id");
    QList<PLVEmojiItem> items;
    for (const QVariant& element : info.value("emojis").toList())
        items.append(PLVEmojiItem::make(folder, element.toMap(), false));
    return items;
}

// The tag is compared whole, brackets included when it comes from nextTag. If two packages share a
// tag, the earlier package wins.
std::optional<PLVEmojiItem> convertToEmojiWithString(const QString& tag) {
    for (const PLVEmojiPackage& package : emojiPackages()) {
        for (const PLVEmojiItem& item : package.emojis) {
            if (!item.deleteBtn && !item.emojiStr.isEmpty() && item.emojiStr == tag)
                return item;
        }
    }
    return std::nullopt;
}

std::optional<EmojiTagRange> nextTag(const QString& text, qsizetype from) {
    qsizetype open = text.indexOf(u'[', from);
    if (open < 0)
        return std::nullopt;
    for (qsizetype at = open + 1; at < text.size(); ++at) {
        // A later opening bracket replaces the earlier one, so the innermost pair is found:
        // "[a[b]" gives start 2 and length 3.
        if (text[at] == u'[')
            open = at;
        else if (text[at] == u']')
            return EmojiTagRange{open, at - open + 1};
    }
    return std::nullopt;
}

QList<Piece> splitTags(const QString& text) {
    QList<Piece> pieces;
    const auto addText = [&](QStringView part) {
        if (part.isEmpty())
            return;
        if (!pieces.isEmpty() && !pieces.last().emoji)
            pieces.last().text += part;
        else
            pieces.append({part.toString(), std::nullopt});
    };
    // `from` moves past each tag, `done` only past those that are emoji, so an unknown tag stays
    // in the text around it. With only "[smile]" known, "hi [x][smile]" becomes "hi [x]" and
    // "[smile]". The pieces joined give the text back.
    qsizetype done = 0;
    qsizetype from = 0;
    while (const auto tag = nextTag(text, from)) {
        const QString name = text.mid(tag->start, tag->length);
        from = tag->start + tag->length;
        if (auto emoji = convertToEmojiWithString(name)) {
            addText(QStringView(text).mid(done, tag->start - done));
            pieces.append({name, std::move(emoji)});
            done = from;
        }
    }
    addText(QStringView(text).mid(done));
    return pieces;
}

// The length is in UTF-16 units, not characters as a reader counts them. The result can be longer
// than n when an emoji tag straddles the limit, and shorter when a character does.
QString cutToLength(const QString& text, qsizetype n) {
    if (text.size() < n)
        return text;
    // Only an emoji that the cut would split is kept whole. A bracket further on must not carry everything before it
    // past the limit.
    for (qsizetype from = 0; const auto tag = nextTag(text, from); from = tag->start + tag->length) {
        if (tag->start >= n)
            break;
        // With n = 5 and "[smile]" known, "abc[smile]" comes back whole, 10 units long. If the tag
        // were unknown, the result would be "abc[s".
        if (tag->start + tag->length > n && convertToEmojiWithString(text.mid(tag->start, tag->length)))
            return text.left(tag->start + tag->length);
    }
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    // A cut inside a character moves back to its start, so a surrogate pair or a combined
    // character is left out whole; if it is the first one, the result is empty.
    characters.setPosition(n);
    if (!characters.isAtBoundary())
        characters.toPreviousBoundary();
    return text.left(std::max<qsizetype>(0, characters.position()));
}

} // namespace PLVEmojiManager
} // namespace pelio
