/*
 * Measures and draws a number glyph by glyph from three parallel tables. glyphIndex turns a
 * character into an index shared by kGlyphs, kWidths and kPictureNames, so the three must keep the
 * same order. countWidth sizes the canvas, and numberToImage then walks the text with a running x,
 * taking a picture where there is one and drawing text otherwise.
 */
#include "Shared/Progress/PLVFontUtility.h"

#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/StyledText.h"

namespace pelio::PLVFontUtility {

namespace {

constexpr QStringView kGlyphs = u"0123456789.";
constexpr int kWidths[] = {11, 9, 12, 10, 11, 10, 11, 10, 11, 11, 8};
constexpr const char* kPictureNames[] = {"number0", "number1", "number2", "number3", "number4",  "number5",
                                         "number6", "number7", "number8", "number9", "numberdot"};
constexpr double kHeight = 16;

qsizetype glyphIndex(QChar character) {
    // indexOf gives -1 for an unknown character, which is raised to 0, so "-5" measures 11 + 10 =
    // 21, just as "05" does.
    return std::max<qsizetype>(kGlyphs.indexOf(character), 0);
}

} // namespace

int countWidth(const QString& number) {
    int width = 0;
    for (const QChar character : number)
        width += kWidths[glyphIndex(character)];
    return width;
}

QImage numberToImage(const QString& number) {
    if (number.isEmpty())
        return {};

    QImage image = imageWithColor(Qt::white, QSizeF(countWidth(number), kHeight));
    QPainter painter(&image);
    StyledText glyph{.font = appFont(15), .color = colorWithHex(0x333333), .alignment = Qt::AlignCenter};
    double x = 0;
    for (const QChar character : number) {
        const qsizetype index = glyphIndex(character);
        if (const QString name = kPictureNames[index]; hasPicture(name)) {
            const QImage digit = picture(name);
            drawPicture(painter, QRectF(QPointF(x, 0), pointSize(digit)), digit);
            // A picture advances x by its own width while the canvas was sized from kWidths, so
            // the digits fill it exactly only where the two agree.
            x += pointSize(digit).width();
            continue;
        }
        glyph.text = kGlyphs[index];
        glyph.draw(painter, QRectF(x, 0, kWidths[index], kHeight));
        x += kWidths[index];
    }
    painter.end();
    return image;
}

QStringList transformImageArray() {
    QStringList names;
    for (const char* name : kPictureNames)
        names << name;
    return names;
}

QList<int> transformNumberWidthArray() {
    return QList<int>(std::begin(kWidths), std::end(kWidths));
}

void testCountWidth() {
    countWidth("0.1");
}

} // namespace pelio::PLVFontUtility
