/*
 * Turns named JSON entries into images, and draws images with borders that keep their size. The
 * tables are read once, on first use; picture resolves an entry through its "like" chain, render
 * paints it in layers, and cachedRender keeps the result under a name or a language key. Caps and
 * names travel as text inside the QImage, so a plain copy still carries them to drawPicture, which
 * picks between nine pieces, a reduction beforehand and a direct draw. Sizes in entries and
 * targets are points, while image widths and heights are pixels.
 */
#include "Platform/Ui/Pictures.h"

#include "Platform/System/Files.h"
#include "Platform/System/Log.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/Screen.h"

#include <QCache>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QSvgRenderer>

#include <cmath>

namespace pelio {
namespace {

constexpr char kIconDirectory[] = "/usr/share/bootstrap-icons/svg/";
constexpr char kNameKey[] = "pelio.name";
constexpr char kCapsKey[] = "pelio.caps";
// The cost of an entry is its bytes: a picture of 1024 by 1024 pixels takes 4 MiB, so eight of
// them fill the cache.
constexpr qsizetype kCacheBytes = 32 * 1024 * 1024;
// Also what ends a "like" chain that leads back to itself.
constexpr int kLongestLikeChain = 8;

QHash<QString, QJsonObject> loadTables() {
    QHash<QString, QJsonObject> entries;
    for (const QString& path : featureResources(QStringLiteral("pictures.json"))) {
        QJsonParseError error;
        // A file that cannot be read becomes empty text, which fails to parse as well; it is
        // logged and adds no entries, and the other tables still load.
        const QJsonObject table = QJsonDocument::fromJson(readFile(path).value_or(QByteArray()), &error).object();
        if (error.error != QJsonParseError::NoError)
            Log::error("pictures", QStringLiteral("%1: %2").arg(path, error.errorString()));

        for (auto item = table.begin(); item != table.end(); ++item) {
            QJsonObject entry = item->toObject();
            // The path is made complete here because afterwards all tables are merged and an entry
            // no longer tells which directory it came from.
            if (entry.contains(u"svg"))
                entry[u"svg"] = QFileInfo(path).dir().filePath(entry[u"svg"].toString());
            // Names are stored without ".png", matching the lookups through plainName. If two
            // tables use a name, the one read later replaces the whole entry.
            entries.insert(item.key().endsWith(u".png") ? item.key().chopped(4) : item.key(), entry);
        }
    }
    return entries;
}

const QHash<QString, QJsonObject>& tables() {
    static const QHash<QString, QJsonObject> entries = loadTables();
    return entries;
}

QString plainName(const QString& name) {
    return name.endsWith(u".png") ? name.chopped(4) : name;
}

QJsonObject entryFor(const QString& name, int depth = 0) {
    const QJsonObject own = tables().value(plainName(name));
    if (!own.contains(u"like") || depth > kLongestLikeChain)
        return own;

    // The other entry is the base and this one's fields are laid over it, each as a whole. In the
    // header's example nav_back_night keeps the size and icon of nav_back and only changes the
    // colour. An unknown base contributes nothing.
    QJsonObject entry = entryFor(own[u"like"].toString(), depth + 1);
    for (auto field = own.begin(); field != own.end(); ++field)
        entry[field.key()] = field.value();
    return entry;
}

// The pictures that are written in the current language.
const QSet<QString>& textPictureNames() {
    static const QSet<QString> names = [] {
        QSet<QString> found;
        // Asking entryFor rather than the raw table also finds entries that inherit their "text"
        // through "like".
        for (auto item = tables().begin(); item != tables().end(); ++item)
            if (entryFor(item.key()).contains(u"text"))
                found.insert(item.key());
        return found;
    }();
    return names;
}

QColor colorOf(const QJsonValue& value) {
    // A missing colour, or one that is not a string, becomes #333333.
    return QColor(value.toString(QStringLiteral("#333333")));
}

bool drawSvg(QPainter& painter, const QString& path, const QRectF& rect, const QColor& color) {
    auto source = readFile(path);
    if (!source)
        return false;

    // name() gives "#RRGGBB" without alpha, so the alpha is applied as the painter's opacity
    // instead. That opacity stays set; render brings it back with its restore().
    QSvgRenderer renderer(source->replace("currentColor", color.name().toLatin1()));
    painter.setOpacity(color.alphaF());
    renderer.render(&painter, rect);
    return renderer.isValid();
}

void drawPlate(QPainter& painter, const QJsonObject& entry, const QRectF& rect) {
    // Limited to half the shorter side, so 12.5 on a plate of 25 by 25 gives a circle and larger
    // values change nothing.
    const double radius = std::min({entry[u"radius"].toDouble(), rect.width() / 2, rect.height() / 2});
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);

    if (const QJsonValue background = entry[u"background"]; background.isArray()) {
        QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
        gradient.setStops({{0, colorOf(background[0])}, {1, colorOf(background[1])}});
        painter.fillPath(shape, gradient);
    } else if (background.isString()) {
        painter.fillPath(shape, colorOf(background));
    }

    if (entry.contains(u"border")) {
        const double width = entry[u"borderWidth"].toDouble(1);
        const double innerRadius = std::max(0.0, radius - width);
        // A second outline in the same path leaves a hole, since paths fill by the odd-even rule,
        // so only the ring gets painted. It lies inside the plate's edge. This must follow the
        // background, which needs the shape without the hole. A radius of 12.5 and a width of 1
        // give an inner radius of 11.5.
        shape.addRoundedRect(rect.adjusted(width, width, -width, -width), innerRadius, innerRadius);
        painter.fillPath(shape, colorOf(entry[u"border"]));
    }
}

// Null when the entry has no size, or names artwork that is not there.
QImage render(const QJsonObject& entry) {
    QImage image = blankPicture({entry[u"size"][0].toDouble(), entry[u"size"][1].toDouble()});
    if (image.isNull())
        return {};

    // A picture may keep clear room around what it shows.
    const QRectF whole(QPointF(), pointSize(image));
    const double padding = entry[u"padding"].toDouble();
    const QRectF rect = whole.adjusted(padding, padding, -padding, -padding);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    drawPlate(painter, entry, rect);

    painter.save();
    // Set after the plate is drawn, so the plate stays upright while the SVG, the icon and also
    // the text turn about the centre.
    painter.setTransform(Transform::rotated(qDegreesToRadians(entry[u"rotate"].toDouble())).around(rect.center()));
    const QColor color = colorOf(entry[u"color"]);
    bool complete = !entry.contains(u"svg") || drawSvg(painter, entry[u"svg"].toString(), rect, color);
    if (entry.contains(u"icon")) {
        const double side = entry[u"iconSize"].toDouble(std::min(rect.width(), rect.height()));
        // In a 25 by 25 picture with an icon size of 18 the square starts at 12.5 - 9 = 3.5.
        const QRectF square(rect.center() - QPointF(side, side) / 2, QSizeF(side, side));
        complete = drawSvg(painter, kIconDirectory + entry[u"icon"].toString() + ".svg", square, color) && complete;
    }
    if (entry.contains(u"text")) {
        const QString text = localized(entry[u"text"].toString());
        // A text key without a text makes the whole picture count as missing.
        complete = complete && !text.isEmpty();
        painter.setFont(appFont(entry[u"fontSize"].toDouble(rect.height())));
        painter.setPen(color);
        painter.drawText(rect, Qt::AlignCenter | Qt::TextDontClip, text);
    }
    painter.restore();

    if (entry.contains(u"opacity")) {
        // DestinationIn multiplies what is already there by the alpha of the fill. Done last and
        // over everything, it fades overlapping layers as one, where fading each layer would let
        // the lower ones show through.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.fillRect(whole, QColor::fromRgbF(0, 0, 0, static_cast<float>(entry[u"opacity"].toDouble())));
    }
    // The painter has to let go of the image before it is copied or replaced below.
    painter.end();

    if (const QJsonArray caps = entry[u"caps"].toArray(); caps.size() == 4)
        image = stretchable(image, {caps[0].toDouble(), caps[1].toDouble(), caps[2].toDouble(), caps[3].toDouble()});
    return complete ? image : QImage();
}

// `key` tells renderings of one name apart, such as a text picture in each language.
QImage cachedRender(const QString& name, const std::function<QJsonObject()>& entry, const QString& key = {}) {
    // `entry` is a function so that a hit costs no lookup through the tables.
    static QCache<QString, QImage> cache(kCacheBytes);
    const QString cacheKey = key.isEmpty() ? name : key;
    if (const QImage* known = cache.object(cacheKey))
        return *known;

    QImage image = render(entry());
    if (image.isNull()) {
        // Failures are not cached, so each request for such a picture tries again and reports
        // again.
        reportMissingResource(QStringLiteral("picture"), name);
        return image;
    }
    image.setText(kNameKey, name);
    // The cache owns its own QImage and may drop it, even at once if it is larger than the whole
    // limit. That is why the local one is returned; the two share their pixels.
    cache.insert(cacheKey, new QImage(image), image.sizeInBytes());
    return image;
}

// The four lines that cut a length into cap, middle and cap.
struct Cuts {
    std::array<double, 4> source; // pixels
    std::array<double, 4> target; // points
};

Cuts cutsFor(double pixels, double ratio, double start, double length, double before, double after) {
    // At least one pixel has to be left to stretch, and caps that do not fit shrink together.
    const double first = std::clamp(std::round(before * ratio), 0.0, pixels - 1);
    // A 24 pixel image at ratio 2 with caps of 5 points is cut at 0, 10, 14 and 24. If the caps
    // overlap, the first one wins and the second gets what is left after the stretching pixel.
    const double second = std::clamp(pixels - std::round(after * ratio), first + 1, pixels);
    const double caps = (first + pixels - second) / ratio;
    const double fit = caps > length ? length / caps / ratio : 1 / ratio;
    return {{0, first, second, pixels},
            {start, start + first * fit, start + length - (pixels - second) * fit, start + length}};
}

// Draws the piece over the place again and again at its own size, cut off where the place ends.
void drawTiled(QPainter& painter, const QRectF& place, const QImage& image, const QRectF& piece, QSizeF step) {
    painter.save();
    // Intersecting keeps the clip the caller has set. The last tile of a row or column usually
    // reaches beyond the place and is cut here.
    painter.setClipRect(place, Qt::IntersectClip);
    for (double y = place.top(); y < place.bottom(); y += step.height())
        for (double x = place.left(); x < place.right(); x += step.width())
            painter.drawImage(QRectF(QPointF(x, y), step), image, piece);
    painter.restore();
}

void drawWithCaps(QPainter& painter, const QRectF& target, const QImage& image, const QStringList& caps) {
    // The text holds left, top, right, bottom and, for tiling, a fifth word.
    const bool tiles = caps.value(4) == u"tile";
    const double ratio = image.devicePixelRatio();
    const Cuts across =
        cutsFor(image.width(), ratio, target.x(), target.width(), caps[0].toDouble(), caps[2].toDouble());
    const Cuts down =
        cutsFor(image.height(), ratio, target.y(), target.height(), caps[1].toDouble(), caps[3].toDouble());

    // Smoothed edges would show as seams between the pieces.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const auto piece = [&](const std::array<double, 4>& xs, const std::array<double, 4>& ys) {
                return QRectF(QPointF(xs[column], ys[row]), QPointF(xs[column + 1], ys[row + 1]));
            };
            const QRectF source = piece(across.source, down.source);
            // A cap of 0 leaves an empty row or column, which has nothing to draw.
            if (source.isEmpty())
                continue;
            const QRectF place = piece(across.target, down.target);
            // The corners are never resized; what lies between the borders repeats along the way it grows.
            if (tiles && (row == 1 || column == 1))
                drawTiled(painter, place, image, source,
                          {column == 1 ? source.width() / ratio : place.width(),
                           row == 1 ? source.height() / ratio : place.height()});
            else
                painter.drawImage(place, image, source);
        }
    }
}

} // namespace

QImage picture(const QString& name) {
    if (name.isEmpty())
        return {};
    const QString plain = plainName(name);
    // Text pictures get one cache entry per language, so a change of language takes effect at the
    // next request; others are stored under their plain name.
    const QString key =
        textPictureNames().contains(plain) ? plain + (language() == Language::Chinese ? " zh" : " en") : QString();
    return cachedRender(
        plain, [&] { return entryFor(name); }, key);
}

bool hasPicture(const QString& name) {
    // Tells that there is an entry, not that it can be drawn.
    return tables().contains(plainName(name));
}

QStringList pictureNames() {
    QStringList names = tables().keys();
    names.sort();
    return names;
}

QString pictureName(const QImage& image) {
    return image.text(kNameKey);
}

QImage iconPicture(const QString& icon, double size, const QColor& color) {
    // The alpha is part of the name, so it separates cache entries and reaches drawSvg as opacity.
    const QString colorName = color.name(QColor::HexArgb);
    return cachedRender(QStringLiteral("%1 %2 %3").arg(icon).arg(size).arg(colorName), [&] {
        return QJsonObject{{"size", QJsonArray{size, size}}, {"icon", icon}, {"color", colorName}};
    });
}

QSizeF pointSize(const QImage& image) {
    return image.isNull() ? QSizeF(0, 0) : image.deviceIndependentSize();
}

QImage blankPicture(QSizeF size) {
    if (size.isEmpty())
        return {};
    // Rounds to whole pixels, at least one each way. 12.3 points at a scale of 2 are 24.6 pixels,
    // so 25, and pointSize then says 12.5; render measures the image again for this reason.
    QImage image((size * screenScale()).toSize().expandedTo({1, 1}), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(screenScale());
    // A new QImage holds whatever was in memory, so it must be cleared before painting.
    image.fill(Qt::transparent);
    return image;
}

QImage imageWithColor(const QColor& color, QSizeF size) {
    QImage image = blankPicture(size);
    image.fill(color);
    return image;
}

QImage stretchable(QImage image, const QMarginsF& caps, ResizingMode mode) {
    // The image came by value, so the caller's stays as it was. Caps set earlier are replaced.
    // Tiling with caps of 5 is written as "5 5 5 5 tile".
    image.setText(kCapsKey, QStringLiteral("%1 %2 %3 %4%5")
                                .arg(caps.left())
                                .arg(caps.top())
                                .arg(caps.right())
                                .arg(caps.bottom())
                                .arg(mode == ResizingMode::Tile ? QStringLiteral(" tile") : QString()));
    return image;
}

bool isStretchable(const QImage& image) {
    return !image.text(kCapsKey).isEmpty();
}

void drawPicture(QPainter& painter, const QRectF& target, const QImage& image) {
    if (image.isNull() || target.isEmpty())
        return;

    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The size on the device, with the painter's scale included, because that decides how strong
    // the reduction is.
    const QSize pixels = painter.deviceTransform().mapRect(target).size().toSize().expandedTo({1, 1});
    // An image without caps has an empty text, which splits into a single part and so falls
    // through to the other ways.
    if (const QStringList caps = image.text(kCapsKey).split(u' '); caps.size() >= 4) {
        drawWithCaps(painter, target, image, caps);
    } else if (image.width() > pixels.width() * 1.5 || image.height() > pixels.height() * 1.5) {
        // The painter samples four pixels at most, which is too few for a strong reduction.
        painter.drawImage(
            target, image.scaled(pixels.boundedTo(image.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    } else {
        // Reached by enlargements and mild reductions: for a place 100 pixels wide, an image of
        // 140 is drawn directly and one of 300 is scaled down first. boundedTo keeps that scaling
        // from enlarging the other direction, which is left to the painter.
        painter.drawImage(target, image);
    }
    painter.restore();
}

} // namespace pelio
