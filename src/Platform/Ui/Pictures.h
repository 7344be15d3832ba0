#pragma once

#include <QColor>
#include <QImage>
#include <QMarginsF>

class QPainter;

// A picture is a QImage whose device pixel ratio gives its size in points. Named ones are described in
// resources/<feature>/pictures.json and drawn at the screen's scale:
//
//     "nav_back":   {"size": [22, 22], "icon": "chevron-left", "color": "#333333"},
//     "shelf_logo": {"size": [120, 90], "svg": "logo.svg"},
//     "tick_on":    {"size": [25, 25], "icon": "check", "color": "#ffffff", "iconSize": 18,
//                    "background": "#00c98d", "radius": 12.5, "border": "#ffffff", "borderWidth": 1},
//     "buy_button": {"size": [12, 12], "background": ["#00d596", "#00c98d"], "radius": 4, "caps": [5, 5, 5, 5]},
//     "nav_back_night": {"like": "nav_back", "color": "#b3b3b3"}
//
// "icon" is one of the Bootstrap icons, centred and as large as fits unless "iconSize" is given. "svg" is a file beside
// the table, stretched to the size, in which `currentColor` stands for "color". Colours are "#RRGGBB" or "#AARRGGBB";
// two backgrounds run from top to bottom. "caps" (left, top, right, bottom) keep their size when the picture is
// stretched. "text" is a text key, written in the current language in the app's font of "fontSize" (the height unless
// given), centred, in "color". "like" starts from another entry. "rotate" turns the icon or SVG by degrees, "opacity"
// fades the whole.

namespace pelio {

// A ".png" at the end of the name is optional. An unknown name is reported as a missing resource and gives a null
// image, as an empty name does silently.
QImage picture(const QString& name);
bool hasPicture(const QString& name);
QStringList pictureNames();
QString pictureName(const QImage& image); // empty unless it came from `picture`

// One of the Bootstrap icons by its own name.
QImage iconPicture(const QString& icon, double size, const QColor& color);

QSizeF pointSize(const QImage& image);
// A clear picture of a size in points at the screen's scale, ready for a QPainter.
QImage blankPicture(QSizeF size);
QImage imageWithColor(const QColor& color, QSizeF size = {1, 1});
// How the part of a stretchable picture between its borders fills a larger place: repeated at its own size, or drawn
// larger.
enum class ResizingMode : qint64 { Tile = 0, Stretch = 1 };
// The same picture with borders that keep their size when it is stretched.
QImage stretchable(QImage image, const QMarginsF& caps, ResizingMode mode = ResizingMode::Stretch);
bool isStretchable(const QImage& image);
// Draws smoothly at any reduction, and minds the caps.
void drawPicture(QPainter& painter, const QRectF& target, const QImage& image);

} // namespace pelio
