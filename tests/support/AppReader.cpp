/*
 * Works the reader through its root controller: taps turn pages, and the typesetter tells what the
 * page in view says. open, turnForward and turnBack come back only after waitForPage, so that
 * place and the text functions describe a page at rest. The text is not read off the screen:
 * sentences lays out the current chapter and page again at the reader's page size. screenHasColor
 * is the one check here that looks at pixels. sampleEpub builds the book with the links, the
 * picture and the empty chapter that such tests need.
 */
#include "support/AppReader.h"

#include "Platform/System/UserDefaults.h"
#include "Reader/Core/BookTypesetter.h"
#include "Reader/Core/EKOReadPageViewControllerDataSource.h"
#include "Reader/Pages/EKOReadPageNormalViewController.h"
#include "server/ZipWriter.h"

#include <QBuffer>

namespace pelio::test::reading {
namespace {

// Taps at a share of the width and 15% down the height: with 0.9 on a screen 400 wide, x is 360.
// Each turn comes to rest before the next tap, so several pages are not run together into one
// turn.
void turn(double shareOfWidth, int pages) {
    for (int page = 0; page < pages; ++page) {
        ui::tapAt({screenWidth() * shareOfWidth, screenHeight() * 0.15});
        step(60ms);
        ui::settle();
        waitForPage();
    }
}

// Needs a page in view: without one, place() is (-1, -1) and there is no chapter to ask for.
QList<EKOBook::Sentence> sentences() {
    const BookTypesetter& typesetter = reader().pageDataSource()->typesetter();
    return typesetter.book().getSentencesForChapter(place().first, place().second, typesetter.pageSize());
}

QByteArray xhtml(const QString& body) {
    return ("<?xml version='1.0' encoding='UTF-8'?><html xmlns='http://www.w3.org/1999/xhtml'><body>" + body +
            "</body></html>")
        .toUtf8();
}

// One flat colour in a lossless format, so a search for the exact colour can find it on the
// screen.
QByteArray samplePicture() {
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(QColor(0x3a7ca5));
    QBuffer file;
    picture.save(&file, "PNG");
    return file.data();
}

} // namespace

NVKRootViewController& reader() {
    return NVKRootViewController::shareInstance();
}

EKODataManager& hub() {
    return EKODataManager::sharedInstance();
}

void usePageCurl(bool curls) {
    UserDefaults::setValue(NVKRootViewController::kPageCurlKey, curls);
}

void open(App& app, const BookPtr& book) {
    app.openBook(book);
    waitForPage();
    // Gives the guide time to appear before it is looked for. It shows only in some launches, so
    // its absence is no failure.
    step(200ms);
    if (ui::isShown("reader.guide"))
        ui::tap("reader.guide");
    ui::settle();
}

// Having no current page at all also ends the wait, as long as none is on its way.
void waitForPage() {
    // A page still on its way would replace the one shown, loaded or not, once its wait is over.
    EXPECT_EVENTUALLY(!reader().hasPageOnItsWay() && (!reader().currentReadPageViewController() ||
                                                      reader().currentReadPageViewController()->hadLoadedFinish()));
}

void turnForward(int pages) {
    turn(0.9, pages);
}

void turnBack(int pages) {
    turn(0.1, pages);
}

// Indexes count from the page controller's own records; (-1, -1) means that no page is shown.
Place place() {
    const EKOReadPageViewController* page = reader().currentReadPageViewController();
    return page ? Place(page->getCurChapterItem()->chapterIndex, page->getReadingProgress()->pageIndex) : Place(-1, -1);
}

QString footerProgress() {
    const View* label = ui::find("reader.progress");
    return label ? label->visibleText() : QString();
}

QString pageText() {
    QString text;
    for (const EKOBook::Sentence& sentence : sentences())
        text += sentence.text;
    return text;
}

// Takes the offset that a bookmark on this page would get, or -1 when the book gives none.
qint64 pageOffset() {
    const auto bookmark =
        reader().pageDataSource()->typesetter().book().getBookMarkObject(place().first, place().second);
    return bookmark ? bookmark->offset : -1;
}

// Only the sentence's first line is used, so the point lies on text even if the sentence wraps.
// The lines are in pixels and taps in points: a centre of (300, 600) at a scale of 2 gives (150,
// 300). Words that run over from one sentence into the next are not found; the test then fails and
// the point is (0, 0).
QPointF pointOfText(const QString& words) {
    for (const EKOBook::Sentence& sentence : sentences()) {
        if (sentence.text.contains(words))
            return QRectF(sentence.lines.value(0)).center() / screenScale();
    }
    ADD_FAILURE() << "The page does not say " << words.toStdString();
    return {};
}

bool screenHasColor(const QColor& color, const QRectF& area) {
    // In RGB32 each pixel is an opaque 32-bit value, just as color.rgb() is for the wanted colour,
    // so whole values can be compared.
    const QImage screen = Screen::sharedInstance().grab().convertToFormat(QImage::Format_RGB32);
    const double scale = screen.width() / screenWidth();
    // From points to pixels: at a scale of 2, an area at (10, 20) of 100 x 50 becomes (20, 40) of
    // 200 x 100. Cutting it to the image keeps the row pointers below within bounds; an area
    // wholly outside leaves no rows and gives false.
    const QRect pixels = QRectF(area.topLeft() * scale, area.size() * scale).toRect() & screen.rect();
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(screen.constScanLine(y)) + pixels.left();
        if (std::find(row, row + pixels.width(), color.rgb()) != row + pixels.width())
            return true;
    }
    return false;
}

QByteArray sampleEpub() {
    // Stands both before and after the note, 30 paragraphs each time, so that opening the chapter
    // at its start does not show the note.
    const QString filler =
        QString("<p>山路在雾里转了一个弯，脚下的石阶湿漉漉的，远处传来一两声鸟叫。</p>").repeated(30);
    // The mimetype entry comes first, as EPUB requires. The empty chapter is in the spine but not
    // in the catalogue, so rows and chapters do not match by number: the second row, "上山", is the
    // third chapter. The last row is nested under it and points into the same file by a fragment.
    return server::zipArchive({
        {"mimetype", "application/epub+zip"},
        {"META-INF/container.xml", "<container xmlns='urn:oasis:names:tc:opendocument:xmlns:container'><rootfiles>"
                                   "<rootfile full-path='book.opf' media-type='application/oebps-package+xml'/>"
                                   "</rootfiles></container>"},
        {"book.opf", "<package xmlns='http://www.idpf.org/2007/opf' version='2.0'>"
                     "<metadata xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:title>山行记</dc:title>"
                     "<dc:creator>林远</dc:creator></metadata><manifest>"
                     "<item id='one' href='one.xhtml' media-type='application/xhtml+xml'/>"
                     "<item id='empty' href='empty.xhtml' media-type='application/xhtml+xml'/>"
                     "<item id='two' href='two.xhtml' media-type='application/xhtml+xml'/>"
                     "<item id='lake' href='lake.png' media-type='image/png'/>"
                     "<item id='ncx' href='toc.ncx' media-type='application/x-dtbncx+xml'/></manifest>"
                     "<spine toc='ncx'><itemref idref='one'/><itemref idref='empty'/><itemref idref='two'/></spine>"
                     "</package>"},
        {"toc.ncx", "<ncx xmlns='http://www.daisy.org/z3986/2005/ncx/'><navMap>"
                    "<navPoint><navLabel><text>出发</text></navLabel><content src='one.xhtml'/></navPoint>"
                    "<navPoint><navLabel><text>上山</text></navLabel><content src='two.xhtml'/>"
                    "<navPoint><navLabel><text>注释</text></navLabel><content src='two.xhtml#note'/></navPoint>"
                    "</navPoint></navMap></ncx>"},
        {"one.xhtml", xhtml("<h1>出发</h1><p style='text-indent:0'><a href='two.xhtml#note'>去看注释</a></p>"
                            "<p>湖水很静。</p><p>天色还早。</p><div><img src='lake.png' width='100%'/></div>")},
        {"empty.xhtml", xhtml({})},
        {"two.xhtml", xhtml("<h1>上山</h1>" + filler + "<p id='note'>注释在此。</p>" + filler)},
        {"lake.png", samplePicture()},
    });
}

} // namespace pelio::test::reading
