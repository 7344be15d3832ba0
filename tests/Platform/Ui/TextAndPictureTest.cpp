/*
 * Checks how texts are measured and drawn, how buttons lay out picture and title, and how pictures
 * are found, placed, animated and loaded. Most tests compare exact numbers, which work out because
 * a Chinese character is a square of the font's size and a line is 1.2 times that size high.
 * Drawing is checked on snapshots, through inkOf or single pixels. The loading test runs against
 * ColorServer, a small local server that counts the requests it answers.
 */
#include "Platform/System/Resources.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/ImageLoader.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

#include <QBuffer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest-spi.h>

namespace pelio {
namespace {

// The part of a picture that is not clear, in points.
QRectF inkOf(const QImage& image) {
    // Grows from an empty rectangle by one pixel at a time. Pixels with alpha of 64 or less are
    // passed over, so a faint soft edge does not widen the result; with no ink at all the result
    // is empty.
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 64)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return {QPointF(ink.topLeft()) / image.devicePixelRatio(), QSizeF(ink.size()) / image.devicePixelRatio()};
}

TEST(Colors, ReadHexTexts) {
    // Digits after the sixth are ignored here, and the alpha comes from the argument: 0.5 becomes
    // 128.
    EXPECT_EQ(RGBColorFromHexString(u"#1a2B3cff", 0.5).rgba(), qRgba(26, 43, 60, 128));
    // Too few digits give black and a wrong digit gives white, both opaque whatever alpha was
    // asked for.
    EXPECT_EQ(RGBColorFromHexString(u"#12345", 0.5), QColor(Qt::black));
    EXPECT_EQ(RGBColorFromHexString(u"#12G456", 0.5), QColor(Qt::white));
    EXPECT_EQ(colorWithHexString(u" 0x#1a2b3c "), QColor(26, 43, 60));
    // With eight digits the alpha stands first: 80 is 128.
    EXPECT_EQ(colorWithHexString(u"801a2b3c"), QColor(26, 43, 60, 128));
    // Three digits are not widened to six, and a sign does not pass for a digit.
    for (const auto* text : {u"", u"#fff", u"#+12345"})
        EXPECT_FALSE(colorWithHexString(text).isValid());
}

TEST(Label, MeasuresLinesSpacingAndRuns) {
    StyledText text{.text = "一二三四五六七八九十", .font = appFont(10)};
    EXPECT_EQ(text.size(), QSizeF(100, 12));
    // Four characters of 10 points fit into 45, so ten of them take lines of 4, 4 and 2: 40 wide
    // and 3 times 12 high.
    EXPECT_EQ(text.size(45), QSizeF(40, 36));
    text.lineSpacing = 5;
    text.maximumLines = 2;
    // Two lines and the one gap between them: 12 + 5 + 12.
    EXPECT_EQ(text.size(45), QSizeF(40, 29));
    // Two characters at 20 and eight at 10 make 120 points, and the larger font sets the height of
    // the line.
    text.runs = {{.start = 0, .length = 2, .font = appFont(20)}};
    EXPECT_EQ(text.size(), QSizeF(120, 24));
    // The first two characters end at 40, so 45 falls on index 2; 150 lies past the end of the
    // text at 120.
    EXPECT_EQ(text.characterAt({45, 12}, {0, 0, 200, 24}), 2);
    EXPECT_EQ(text.characterAt({150, 12}, {0, 0, 200, 24}), -1);
    EXPECT_EQ(textSize({}, appFont(10)), QSizeF(0, 0));
    // The empty line in the middle counts: three lines of 12.
    EXPECT_EQ(textSize("a\n\nb", appFont(10), 100).height(), 36);
}

TEST(Label, CurlyQuotesAreNarrowInLatinTextAndSquareInChinese) {
    const auto widthOf = [](const QString& text) { return textSize(text, appFont(20)).width(); };
    const double square = widthOf("国");
    // Each pair differs by the quotes alone; in Latin text they must take far less than a square each.
    const struct {
        QString text, plain;
        int quotes;
    } latin[] = {
        {u"Tom’s day"_qs, "Toms day", 1},
        {u"“Hello,” she said"_qs, "Hello, she said", 2},
        {u"第一卷 ‘Rain’"_qs, "第一卷 Rain", 2},
    };
    for (const auto& [text, plain, quotes] : latin)
        EXPECT_LT(widthOf(text) - widthOf(plain), quotes * square * 0.6) << text.toStdString();
    // Three characters and two quotes, a full square each.
    EXPECT_EQ(widthOf(u"他说“好”"_qs), 5 * square);
}

TEST(Label, ShrinksALittleOrElidesAndStaysCentred) {
    const auto inkAt = [](double width) {
        Label label({0, 0, width, 40}, "国国国国国", appFont(20), Qt::black);
        return inkOf(label.snapshot());
    };
    // Five characters at 20 points fill 100 exactly. At 85 the text shrinks to fit; at 70 it would
    // shrink too far, so it keeps its size and is cut: two characters of 20 and an ellipsis of 20
    // end at 60.
    const QRectF whole = inkAt(100);
    EXPECT_NEAR(whole.center().y(), 20, 1);
    EXPECT_NEAR(inkAt(85).height(), whole.height() * 0.85, 1);
    EXPECT_EQ(inkAt(70).height(), whole.height());
    EXPECT_LE(inkAt(70).right(), 60) << "two characters and the ellipsis";
}

TEST(Label, DrawsEmojiInColourEvenWhereAPlainFaceHasThem) {
    // The interface face lacks both; other faces of the system draw the first in black and white.
    for (const QString& emoji : {u"😀"_qs, u"👍"_qs}) {
        Label label({0, 0, 60, 60}, emoji, appFont(40), Qt::black);
        const QImage image = label.snapshot();
        int coloured = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // The label's own colour is black, which has no saturation, so a pixel counted
                // here must get its colour from the emoji.
                coloured += pixel.alpha() > 128 && pixel.hsvSaturation() > 100;
            }
        }
        // A twentieth of the area is enough: the glyph need not fill the label, but a few stray
        // pixels do not pass.
        EXPECT_GT(coloured, image.width() * image.height() / 20) << emoji.toStdString();
    }
}

TEST(Button, CentresPictureAndTitleAsAPairThatInsetsShift) {
    auto* button = ui::mainWindow()->add<Button>(QRectF(0, 100, 120, 48));
    button->setFont(appFont(10));
    button->setTitle("书架");
    button->setTitleColor(Qt::black);
    button->setImage(iconPicture("book", 24, Qt::black));
    button->layoutIfNeeded();
    // Picture and title are 24 + 20 = 44 wide together, so the pair starts at (120 - 44) / 2 = 38.
    // Each is centred vertically on its own.
    EXPECT_EQ(button->imageView()->frame(), QRectF(38, 12, 24, 24));
    EXPECT_EQ(button->titleLabel()->frame(), QRectF(62, 18, 20, 12));

    // An inset moves the centre by half its size, and a negative one widens the space. The
    // picture's area becomes 140 wide and starts at -12, so its centre goes from (50, 24) to (60,
    // 18). The title's runs from -24 to 120 and from 28 to 48, which gives (60, 38).
    button->setImageInsets({0, -12, -20, 0});
    button->setTitleInsets({-24, 28, 0, 0});
    // Layout is not asked for this time; it has to come by itself with the events.
    test::pump();
    EXPECT_EQ(button->imageView()->center(), QPointF(60, 18));
    EXPECT_EQ(button->titleLabel()->center(), QPointF(60, 38));

    button->setTitle("已选", ControlState::Selected);
    button->setSelected(true);
    // Pressed and selected at once has no title of its own, so the selected one must stay and not
    // fall back to the normal title.
    ui::press(button->center());
    EXPECT_EQ(button->titleLabel()->text(), "已选");
}

// The wallet's tiles at 320 points in English: a title held to one edge by an inset ran past the tile's other edge.
TEST(Button, ATitleHeldToAnEdgeStaysInsideTheButton) {
    for (const Qt::AlignmentFlag edge : {Qt::AlignLeft, Qt::AlignRight}) {
        auto* button = ui::mainWindow()->add<Button>(QRectF(0, 100, 93, 60));
        button->setFont(appFont(10));
        button->setTitle("Partner vouchers and more");
        // Top and bottom leave 60 - 40 - 8 = 12 points, just one line at this font size.
        button->setTitleInsets({17, 40, 17, 8});
        button->setContentAlignment(edge);
        button->layoutIfNeeded();
        const QRectF title = button->titleLabel()->frame();
        // The inset binds at the edge the title is held to; towards the other edge it may use the
        // button's full width.
        EXPECT_GE(title.left(), edge == Qt::AlignLeft ? 17 : 0) << edge;
        EXPECT_LE(title.right(), edge == Qt::AlignRight ? 93 - 17 : 93) << edge;
        // Removed so that the second button does not lie over the first.
        button->removeFromSuperview();
    }
}

TEST(Pictures, EveryNamedPictureCanBeDrawn) {
    for (const QString& name : pictureNames()) {
        const QImage image = picture(name + ".png");
        // The name is asked for with ".png" and comes back without it.
        EXPECT_EQ(pictureName(image), name);
    }
    // An unknown name must fail the running test with the name in the message; the macro catches
    // that failure and would itself fail without it.
    EXPECT_NONFATAL_FAILURE(picture("no_such_picture"), "no_such_picture");
}

TEST(Pictures, NoNameIsDefinedTwice) {
    QHash<QString, QString> homes;
    for (const QString& path : featureResources("pictures.json")) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QJsonParseError error;
        for (const QString& name : QJsonDocument::fromJson(file.readAll(), &error).object().keys()) {
            // A name not seen yet defaults to the current path and passes. One that an earlier
            // file defined yields that file's path and fails.
            EXPECT_EQ(homes.value(name, path), path) << name.toStdString();
            homes.insert(name, path);
        }
        // After a parse error the object is empty and the loop above checks nothing, so this is
        // where a broken file shows.
        EXPECT_EQ(error.error, QJsonParseError::NoError) << path.toStdString();
    }
}

TEST(ImageView, PlacesItsPictureByModeAndKeepsCaps) {
    // For a picture of 40 by 20, fitting scales by 2.5 to 100 by 50. Filling scales by 5 to 200 by
    // 100, and the sides beyond the view are cut off.
    const std::pair<ContentMode, QRectF> cases[] = {
        {ContentMode::ScaleToFill, {0, 0, 100, 100}}, {ContentMode::AspectFit, {0, 25, 100, 50}},
        {ContentMode::AspectFill, {0, 0, 100, 100}},  {ContentMode::Center, {30, 40, 40, 20}},
        {ContentMode::TopLeft, {0, 0, 40, 20}},
    };
    ImageView view({0, 0, 100, 100}, imageWithColor(Qt::red, {40, 20}));
    for (const auto& [mode, ink] : cases) {
        view.setContentMode(mode);
        EXPECT_EQ(inkOf(view.snapshot()), ink) << static_cast<int>(mode);
    }

    QImage framed = blankPicture({10, 10});
    // The painter is a temporary, so it has finished by the end of this statement.
    QPainter(&framed).fillRect(QRectF(3, 3, 4, 4), Qt::red);
    view.setContentMode(ContentMode::ScaleToFill);
    view.setImage(stretchable(framed, {4, 4, 4, 4}));
    // The caps of 4 keep their size, and with them the clear rim of 3 points: 100 - 3 - 3 = 94.
    // Scaled as a whole, the rim would be 30 wide.
    EXPECT_EQ(inkOf(view.snapshot()), QRectF(3, 3, 94, 94));
}

// Between its borders a picture repeats at its own size, or is drawn larger: here a middle of one red and one blue
// point.
TEST(ImageView, TilesOrStretchesThePictureBetweenItsBorders) {
    QImage striped = blankPicture({10, 4});
    QPainter painter(&striped);
    painter.fillRect(QRectF(4, 0, 1, 4), Qt::red);
    painter.fillRect(QRectF(5, 0, 1, 4), Qt::blue);
    // The painter must let go of the picture before it is handed on.
    painter.end();
    ImageView view({0, 0, 40, 4});
    view.setContentMode(ContentMode::ScaleToFill);
    const auto colorAt = [&view](double x) {
        const QImage shot = view.snapshot();
        // x is in points; the snapshot has devicePixelRatio() pixels to each.
        return shot.pixelColor((QPointF(x, 2) * shot.devicePixelRatio()).toPoint());
    };
    const struct {
        ResizingMode mode;
        QColor at7, at30;
    } cases[] = {{ResizingMode::Tile, Qt::blue, Qt::red}, {ResizingMode::Stretch, Qt::red, Qt::blue}};
    for (const auto& c : cases) {
        view.setImage(stretchable(striped, {4, 0, 4, 0}, c.mode));
        EXPECT_EQ(colorAt(7.5), c.at7) << static_cast<int>(c.mode);
        EXPECT_EQ(colorAt(30.5), c.at30) << static_cast<int>(c.mode);
        EXPECT_EQ(colorAt(38), QColor(Qt::transparent)) << "the border keeps its size";
    }
}

TEST(ImageView, PlaysFramesAndThenShowsItsPictureAgain) {
    auto* view = ui::mainWindow()->add<ImageView>(QRectF(0, 100, 50, 50), imageWithColor(Qt::black));
    view->setAnimationImages({imageWithColor(Qt::red), imageWithColor(Qt::blue)}, 400ms, 1);
    view->startAnimating();
    // Each frame lasts 200 ms. Starting at 100 puts the samples at 100, 300 and 500 ms, in the
    // middle of a frame and not at a change.
    test::step(100ms);
    for (const Qt::GlobalColor color : {Qt::red, Qt::blue, Qt::black}) {
        EXPECT_EQ(ui::colorAt({25, 125}), QColor(color));
        test::step(200ms);
    }
}

// Answers /<colour> with a picture in that colour, and anything else with a text.
class ColorServer : public QTcpServer {
public:
    ColorServer() {
        // No port is given, so the system picks a free one; url() reads it back.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = nextPendingConnection();
            // A request can come in pieces; it is answered once its head is complete.
            connect(socket, &QTcpSocket::readyRead, [this, socket] {
                m_received[socket] += socket->readAll();
                if (m_received[socket].contains("\r\n\r\n"))
                    answer(socket, m_received.take(socket));
            });
        });
    }

    QString url(const QString& name) const {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(serverPort()).arg(name);
    }
    int requests = 0;

private:
    void answer(QTcpSocket* socket, const QByteArray& request) {
        ++requests;
        // From "GET /red HTTP/1.1" the second word without its slash is "red". A word that is no
        // colour gives an invalid QColor and so the text answer, still with status 200.
        const QColor color(QString::fromLatin1(request.split(' ').value(1).mid(1)));
        QBuffer body;
        if (color.isValid())
            imageWithColor(color).save(&body, "PNG");
        const QByteArray content = color.isValid() ? body.data() : "not a picture";
        // The connection stays open, as a server's does: the client may send a request again on its own when the
        // server closes one, and that would count as a second load.
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(content.size()) + "\r\n\r\n" +
                      content);
    }

    QHash<QTcpSocket*, QByteArray> m_received;
};

TEST(ImageView, LoadsEachAddressOnceAndShowsOnlyTheLatest) {
    ColorServer server;
    ImageView reused;
    ImageView other;
    const QImage placeholder = imageWithColor(Qt::gray);
    QList<QImage> results;
    const auto load = [&](ImageView& view, const QString& url) {
        view.setImageUrl(url, placeholder, [&](const QImage& image) { results.append(image); });
    };

    load(reused, server.url("red"));
    // Blue replaces red before red has arrived, so red's callback must not run: the two results
    // are blue's, one for each view.
    load(reused, server.url("blue"));
    load(other, server.url("blue"));
    EXPECT_EQ(reused.image(), placeholder);
    // A loaded machine may take longer than a settling of the events to answer.
    ASSERT_TRUE(test::waitWithoutTime([&] { return results.size() >= 2; }));
    // Gives a wrong third result the time to turn up.
    test::settle();
    EXPECT_EQ(results.size(), 2);
    EXPECT_EQ(reused.image().pixelColor(0, 0), QColor(Qt::blue));

    ImageLoader::sharedInstance().clearMemory();
    // Three loads have made two requests, red and blue. Red is shown now with the memory emptied
    // and no third request, so the replaced load was finished and kept outside the memory.
    load(reused, server.url("red"));
    EXPECT_TRUE(test::waitWithoutTime([&] { return reused.image().pixelColor(0, 0) == QColor(Qt::red); }));
    EXPECT_EQ(server.requests, 2);

    // A failed load is not remembered: "broken" is asked for twice, which takes the count from 2
    // to 4. The last two addresses never reach the server. All four give one empty picture and
    // leave the placeholder.
    for (const QString& url : {server.url("broken"), server.url("broken"), QString("file:///etc/passwd"), QString()}) {
        results.clear();
        load(reused, url);
        ASSERT_TRUE(test::waitWithoutTime([&] { return !results.isEmpty(); })) << url.toStdString();
        test::settle();
        EXPECT_THAT(results, testing::ElementsAre(QImage()));
        EXPECT_EQ(reused.image(), placeholder);
    }
    EXPECT_EQ(server.requests, 4);
}

} // namespace
} // namespace pelio
