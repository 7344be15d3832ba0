/*
 * Paints the sign-in pictures with QPainter and encodes them as PNG, so no image files are read.
 * Each drawing function works in points on its own small canvas, and png maps those points to
 * pixels for the wanted scale. drawBundle runs the landscape, the ground, the fruit and the six
 * plant stages through png at two scales and packs the results into one zip archive. signInBundle
 * checks the version, has the archive drawn on first use and then hands out the kept bytes. Prize
 * pictures stay outside the archive and are drawn anew at each call.
 */
#include "server/SignInPictures.h"

#include "server/ZipWriter.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegularExpression>

#include <cmath>
#include <functional>

namespace pelio::server {
namespace {

using Drawing = std::function<void(QPainter&)>;

// The plant is drawn on a 240 x 300 canvas and shown at half that size in a square picture, which the game shows at
// one point a pixel and half scale; the landscape stops where the game's ground begins.
constexpr QSizeF kPlantCanvas(240, 300);
constexpr QSizeF kPlantSize(150, 150);
constexpr QSizeF kBackgroundSize(375, 667);
constexpr QSizeF kBackgroundPicture(375, 450);
// The landscape is drawn 667 points high and shown from 110 points down, so that it ends where its earth begins and
// the game's own ground takes over.
constexpr double kBackgroundCut = 560 - 450;
constexpr QSizeF kGroundSize(300, 90);
constexpr QSizeF kFruitSize(60, 60);
constexpr QSizeF kPrizeSize(60, 60);

const QColor kStem(0x4e8a2a);
const QColor kLeafLight(0xa6dc6e);
const QColor kLeafDark(0x4f9a34);

// Sixty points at scale 2 become 120 pixels. The drawing itself still counts in points, as the
// painter is scaled before it is called.
QByteArray png(const QSizeF& points, int scale, const Drawing& draw) {
    QImage image((points * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without this they would show wherever nothing is
    // painted.
    image.fill(Qt::transparent);
    {
        // The painter lives in this block only, so it has finished with the image before it is
        // saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        draw(painter);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A leaf from its base, pointing along the angle (degrees, 0 to the right, counter-clockwise).
void leaf(QPainter& p, QPointF base, double angle, double length, double width) {
    p.save();
    p.translate(base);
    // QPainter turns clockwise for positive angles, as its y axis points down, hence the minus.
    // The save and restore around it keep the shift and the turn from reaching what the caller
    // draws next.
    p.rotate(-angle);
    QPainterPath shape;
    shape.moveTo(0, 0);
    // The upper edge runs out to the tip, the lower one back to the base. The widths belong to
    // control points, which the curve does not touch: halfway along, the leaf reaches about 0.71
    // of the width above its middle line and 0.64 below.
    shape.cubicTo(length * 0.25, -width, length * 0.75, -width * 0.9, length, 0);
    shape.cubicTo(length * 0.7, width * 0.8, length * 0.3, width * 0.9, 0, 0);
    QLinearGradient fill(0, -width, 0, width);
    fill.setColorAt(0, kLeafLight);
    fill.setColorAt(1, kLeafDark);
    p.setPen(QPen(kLeafDark.darker(120), 1.2));
    p.setBrush(fill);
    p.drawPath(shape);
    p.setPen(QPen(QColor(255, 255, 255, 110), 1.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(length * 0.08, 0), QPointF(length * 0.85, -width * 0.05));
    p.restore();
}

void stem(QPainter& p, QPointF from, QPointF to, double width) {
    QPainterPath path;
    path.moveTo(from);
    // The control points pull to the left near the foot and to the right near the tip, which gives
    // a slight S. For a stem 100 high they lie 40 above the foot and 30 below the tip.
    path.cubicTo(from + QPointF(-10, -(from.y() - to.y()) * 0.4), to + QPointF(12, (from.y() - to.y()) * 0.3), to);
    // Without this the path would also be filled, with whatever brush the caller used last, such
    // as that of the soil.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kStem, width, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(path);
}

void flower(QPainter& p, QPointF center, double radius, QColor petal) {
    p.save();
    p.translate(center);
    p.setPen(QPen(petal.darker(125), 1));
    for (int i = 0; i < 5; ++i) {
        p.save();
        p.rotate(i * 72);
        QRadialGradient fill(QPointF(0, -radius * 0.6), radius);
        fill.setColorAt(0, petal.lighter(130));
        fill.setColorAt(1, petal);
        p.setBrush(fill);
        // The petal's inner end touches the centre and its outer end lies at 1.24 times the
        // radius, so a flower of radius 20 reaches almost 25 out. Five turns of 72 degrees close
        // the circle, and the yellow disc, drawn last, hides where the petals meet.
        p.drawEllipse(QPointF(0, -radius * 0.62), radius * 0.42, radius * 0.62);
        p.restore();
    }
    p.setBrush(QColor(0xffd54a));
    p.setPen(QPen(QColor(0xe0a82e), 1));
    p.drawEllipse(QPointF(0, 0), radius * 0.32, radius * 0.32);
    p.restore();
}

void fruit(QPainter& p, QPointF center, double radius) {
    QRadialGradient fill(center + QPointF(-radius * 0.35, -radius * 0.35), radius * 1.4);
    fill.setColorAt(0, QColor(0xffc46b));
    fill.setColorAt(0.55, QColor(0xff8a3d));
    fill.setColorAt(1, QColor(0xd9482b));
    p.setPen(QPen(QColor(0xb8401f), 1));
    p.setBrush(fill);
    p.drawEllipse(center, radius, radius * 0.95);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 150));
    p.drawEllipse(center + QPointF(-radius * 0.38, -radius * 0.42), radius * 0.22, radius * 0.14);
    p.setPen(QPen(QColor(0x6b4a2b), 2, Qt::SolidLine, Qt::RoundCap));
    // The stalk and its leaf rise past the radius, so a fruit needs more room above its centre
    // than below.
    p.drawLine(center + QPointF(0, -radius * 0.9), center + QPointF(2, -radius * 1.2));
    leaf(p, center + QPointF(2, -radius * 1.1), 30, radius * 0.8, radius * 0.3);
}

// The plant at one of its six stages, from a seed in the soil to a plant heavy with fruit.
void plant(QPainter& p, int stage) {
    const QPointF base(120, 292);
    // A little soil mound for the young stages; the ground picture takes over below.
    QRadialGradient soil(base + QPointF(0, -6), 60);
    soil.setColorAt(0, QColor(0x9a6a40));
    soil.setColorAt(1, QColor(0x6d4526));
    p.setPen(Qt::NoPen);
    p.setBrush(soil);
    p.drawEllipse(base + QPointF(0, 2), 58, 12);

    if (stage == 0) {
        QRadialGradient seed(base + QPointF(-4, -16), 18);
        seed.setColorAt(0, QColor(0xf3d39b));
        seed.setColorAt(1, QColor(0xb9874b));
        p.setBrush(seed);
        p.setPen(QPen(QColor(0x8a5e2e), 1.2));
        p.drawEllipse(base + QPointF(0, -10), 14, 10);
        stem(p, base + QPointF(2, -18), base + QPointF(6, -38), 4);
        leaf(p, base + QPointF(6, -38), 40, 22, 8);
        return;
    }

    // Indexed by stage, which must be 0 to 5; the first entry only keeps the places, since stage 0
    // has returned above. At stage 5 the tip lies at y = 292 - 240 = 52, which leaves room for the
    // flower and the top leaves.
    const double heights[] = {0, 70, 120, 170, 215, 240};
    const double height = heights[stage];
    const QPointF top = base + QPointF(4, -height);
    stem(p, base, top, 4 + stage * 1.4);

    // Pairs of leaves up the stem, larger towards the ground.
    const int pairs = std::min(stage + 1, 5);
    for (int i = 0; i < pairs; ++i) {
        // Spaces the pairs evenly and leaves foot and tip free: two pairs sit at 1/3 and 2/3. The
        // points lie on the straight line between the ends, from which the curved stem strays only
        // a few units.
        const double t = (i + 1.0) / (pairs + 1.0);
        const QPointF at = base + (top - base) * t;
        // At stage 5 the lowest pair (t = 1/6) gets about 67 and the highest (t = 5/6) about 52.
        // The angles below mirror each other and grow steeper by 6 degrees a pair.
        const double size = 26 + stage * 9 * (1.0 - t * 0.5);
        leaf(p, at, 20 + i * 6, size, size * 0.36);
        leaf(p, at, 160 - i * 6, size * 0.95, size * 0.34);
    }
    leaf(p, top, 70, 22 + stage * 3, 9 + stage);
    leaf(p, top, 110, 20 + stage * 3, 8 + stage);

    // A bud at stage 3, flowers at 4, fruit at 5. They come after the leaves so as to lie over
    // them.
    if (stage == 3) {
        p.setPen(QPen(kLeafDark, 1));
        p.setBrush(QColor(0xf6a6b8));
        p.drawEllipse(top + QPointF(0, -8), 7, 10);
    }
    if (stage == 4) {
        flower(p, top + QPointF(0, -12), 20, QColor(0xff9fb4));
        flower(p, base + (top - base) * 0.55 + QPointF(-42, -8), 14, QColor(0xffb7c7));
        flower(p, base + (top - base) * 0.6 + QPointF(44, -4), 13, QColor(0xffb7c7));
    }
    if (stage == 5) {
        flower(p, top + QPointF(0, -12), 16, QColor(0xff9fb4));
        fruit(p, base + (top - base) * 0.5 + QPointF(-50, 6), 17);
        fruit(p, base + (top - base) * 0.66 + QPointF(52, 4), 19);
        fruit(p, base + (top - base) * 0.85 + QPointF(-30, -2), 15);
    }
}

void cloud(QPainter& p, QPointF at, double size) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 215));
    p.drawEllipse(at, size, size * 0.6);
    p.drawEllipse(at + QPointF(size * 0.8, size * 0.15), size * 0.8, size * 0.5);
    p.drawEllipse(at + QPointF(-size * 0.8, size * 0.2), size * 0.7, size * 0.42);
}

void hills(QPainter& p, double top, double wave, QColor color, double phase) {
    QPainterPath path;
    path.moveTo(0, kBackgroundSize.height());
    // The two sines together stray at most 1.25 times the wave from the top: 430 and 22 give
    // heights from 402.5 to 457.5. Steps of 5 end exactly at 375, so the outline meets the right
    // edge.
    for (int x = 0; x <= 375; x += 5)
        path.lineTo(x, top + std::sin(x / 60.0 + phase) * wave + std::sin(x / 23.0 + phase * 2) * wave * 0.25);
    path.lineTo(375, kBackgroundSize.height());
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(path);
}

void background(QPainter& p) {
    QLinearGradient sky(0, 0, 0, 460);
    sky.setColorAt(0, QColor(0x8fd3f4));
    sky.setColorAt(0.6, QColor(0xd4f0fb));
    sky.setColorAt(1, QColor(0xf4fbea));
    p.fillRect(QRectF(QPointF(0, 0), kBackgroundSize), sky);

    QRadialGradient glow(QPointF(300, 220), 90);
    glow.setColorAt(0, QColor(255, 244, 190, 230));
    glow.setColorAt(0.35, QColor(255, 236, 160, 140));
    glow.setColorAt(1, QColor(255, 236, 160, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    // Heights here are those of the full landscape: the sun at 220 appears at 110 in the picture
    // that drawBundle cuts out.
    p.drawEllipse(QPointF(300, 220), 90, 90);
    p.setBrush(QColor(0xffe27a));
    p.drawEllipse(QPointF(300, 220), 30, 30);

    cloud(p, QPointF(80, 230), 26);
    cloud(p, QPointF(220, 290), 20);
    cloud(p, QPointF(330, 340), 14);

    // From far to near: y grows downwards, so each range starts lower than the one before and must
    // be drawn after it to cover its foot.
    hills(p, 430, 22, QColor(0xb9e39a), 0.3);
    hills(p, 470, 16, QColor(0x9ad27a), 1.7);
    hills(p, 520, 10, QColor(0x82c262), 3.1);

    QLinearGradient earth(0, 560, 0, kBackgroundSize.height());
    earth.setColorAt(0, QColor(0x8fcb68));
    earth.setColorAt(0.2, QColor(0x79b554));
    earth.setColorAt(1, QColor(0x5e9a3f));
    p.setBrush(earth);
    p.drawRect(QRectF(0, 560, 375, kBackgroundSize.height() - 560));
    // Tufts of grass across the meadow.
    p.setPen(QPen(QColor(0x4f8d33), 1.6, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 26; ++i) {
        // The remainders scatter the tufts without random numbers, so that each run draws the same
        // meadow: the first four stand at heights 580, 617, 654 and 611.
        const double x = 8 + i * 14.3 + (i % 3) * 3;
        const double y = 580 + (i * 37 % 80);
        p.drawLine(QPointF(x, y), QPointF(x - 3, y - 8));
        p.drawLine(QPointF(x, y), QPointF(x + 1, y - 10));
        p.drawLine(QPointF(x, y), QPointF(x + 4, y - 7));
    }
}

void ground(QPainter& p) {
    QRadialGradient earth(QPointF(150, 40), 160);
    earth.setColorAt(0, QColor(0xa8774a));
    earth.setColorAt(0.7, QColor(0x83562f));
    earth.setColorAt(1, QColor(0x6a4323));
    p.setPen(Qt::NoPen);
    p.setBrush(earth);
    p.drawEllipse(QPointF(150, 50), 146, 36);
    p.setBrush(QColor(0x8fcb68));
    QPainterPath grass;
    grass.moveTo(10, 44);
    for (int x = 10; x <= 290; x += 10)
        grass.lineTo(x + 5, 28 + (x / 10 % 2) * 6);
    grass.lineTo(290, 44);
    grass.quadTo(150, 20, 10, 44);
    p.drawPath(grass);
    p.setBrush(QColor(0x5e3a1c));
    for (const QPointF& pebble : {QPointF(70, 62), QPointF(210, 66), QPointF(150, 72), QPointF(110, 55)})
        p.drawEllipse(pebble, 4, 2.5);
}

// A type without a case of its own, 4 among them, gets the gift bag, so there is a picture for any
// number.
void prize(QPainter& p, int type) {
    const QPointF c(30, 30);
    p.setPen(Qt::NoPen);
    switch (type) {
    case 1: // beans: a small heap of golden beans
        for (const QPointF& at : {QPointF(20, 38), QPointF(40, 38), QPointF(30, 26)}) {
            QRadialGradient gold(at + QPointF(-3, -3), 14);
            gold.setColorAt(0, QColor(0xfff1a8));
            gold.setColorAt(1, QColor(0xe0a020));
            p.setBrush(gold);
            p.drawEllipse(at, 11, 9);
        }
        break;
    case 2: { // a coupon
        QPainterPath ticket;
        ticket.addRoundedRect(QRectF(6, 16, 48, 28), 4, 4);
        QPainterPath notch;
        notch.addEllipse(QPointF(6, 30), 5, 5);
        notch.addEllipse(QPointF(54, 30), 5, 5);
        p.setBrush(QColor(0xff7a59));
        // The two circles are centred on the ticket's short sides, at x = 6 and x = 54, so
        // subtracting them bites a half circle out of each.
        p.drawPath(ticket.subtracted(notch));
        p.setPen(QPen(QColor(255, 255, 255, 200), 1.5, Qt::DashLine));
        p.drawLine(QPointF(40, 19), QPointF(40, 41));
        break;
    }
    case 3: { // a bottle of nutrient
        p.setBrush(QColor(0xbfe8ff));
        p.drawRoundedRect(QRectF(18, 20, 24, 32), 8, 8);
        p.setBrush(QColor(0x6cc36b));
        p.drawRoundedRect(QRectF(18, 34, 24, 18), 8, 8);
        p.setBrush(QColor(0x8a5e2e));
        p.drawRect(QRectF(25, 10, 10, 10));
        break;
    }
    case 5:
    case 6: { // a star for activities and big awards
        QPainterPath star;
        for (int i = 0; i < 10; ++i) {
            // Ten corners 36 degrees apart, by turns 24 and 11 from the centre, make five points.
            // The first corner is at -90 degrees, which is straight up with y pointing down, at
            // (30, 6).
            const double r = i % 2 ? 11 : 24;
            const double a = -M_PI / 2 + i * M_PI / 5;
            const QPointF at = c + QPointF(std::cos(a) * r, std::sin(a) * r);
            i ? star.lineTo(at) : star.moveTo(at);
        }
        star.closeSubpath();
        p.setBrush(type == 6 ? QColor(0xffc21a) : QColor(0xff8fb0));
        p.drawPath(star);
        break;
    }
    default: { // a gift bag
        p.setBrush(QColor(0xf05a5a));
        p.drawRoundedRect(QRectF(10, 24, 40, 28), 4, 4);
        p.setBrush(QColor(0xff7b7b));
        p.drawRect(QRectF(7, 18, 46, 10));
        p.setBrush(QColor(0xffd54a));
        p.drawRect(QRectF(27, 18, 6, 34));
        p.setPen(QPen(QColor(0xffd54a), 3));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(23, 14), 6, 4);
        p.drawEllipse(QPointF(37, 14), 6, 4);
        break;
    }
    }
}

// The levels each stage serves, as its file name spells them.
QString stageName(int stage) {
    // Each stage runs up to the next one's first level, so six stages need seven entries, and the
    // last only marks the end. Stage 0 gives "seed_0_1_2"; stage 5 covers 27 to 31, which is as
    // far as the longest month goes.
    static const int firstLevels[] = {0, 3, 7, 13, 20, 27, 32};
    QStringList pieces{"seed"};
    for (int level = firstLevels[stage]; level < firstLevels[stage + 1]; ++level)
        pieces.append(QString::number(level));
    return pieces.join('_');
}

QByteArray drawBundle() {
    QList<ZipEntry> entries;
    for (const int scale : {2, 3}) {
        const QString suffix = QString("@%1x.png").arg(scale);
        entries.append({"beanImages/background" + suffix, png(kBackgroundPicture, scale, [](QPainter& p) {
                            p.translate(0, -kBackgroundCut);
                            background(p);
                        })});
        entries.append({"beanImages/ground" + suffix, png(kGroundSize, scale, ground)});
        // The centre sits 4 points below the middle to make room for the stalk, whose top is at 34
        // - 1.2 * 20 = 10.
        entries.append(
            {"beanImages/fruit" + suffix, png(kFruitSize, scale, [](QPainter& p) { fruit(p, QPointF(30, 34), 20); })});
        for (int stage = 0; stage < 6; ++stage)
            entries.append({"beanImages/" + stageName(stage) + suffix, png(kPlantSize, scale, [stage](QPainter& p) {
                                // 150 / 300 halves the canvas. Its 240 units of width then take
                                // 120 of the 150 points, so a shift of 15 centres the plant.
                                const double shrink = kPlantSize.height() / kPlantCanvas.height();
                                p.translate((kPlantSize.width() - kPlantCanvas.width() * shrink) / 2, 0);
                                p.scale(shrink, shrink);
                                plant(p, stage);
                            })});
    }
    return zipArchive(entries);
}

} // namespace

bool isSignInBundleVersion(const QString& version) {
    // Checks the form only: "seed_202503_1" passes, "seed_2025_1" does not. The digits need not
    // name a real month.
    static const QRegularExpression pattern("^seed_[0-9]{6}_[0-9]+$");
    return pattern.match(version).hasMatch();
}

QByteArray signInBundle(const QString& version) {
    if (!isSignInBundleVersion(version))
        return {};
    // Every month looks alike, and drawing takes a while: draw once per process.
    static QMutex mutex;
    static QByteArray bundle;
    // Held while drawing too, so that callers arriving together at first wait for the one drawing
    // instead of starting their own. The returned copy is made before the lock is released.
    QMutexLocker lock(&mutex);
    if (bundle.isEmpty())
        bundle = drawBundle();
    return bundle;
}

QByteArray prizePicture(int prizeType) {
    return png(kPrizeSize, 2, [prizeType](QPainter& p) { prize(p, prizeType); });
}

} // namespace pelio::server
