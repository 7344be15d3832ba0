#pragma once

#include "Content/ReaderData/EKODataManager.h"
#include "Reader/Root/NVKRootViewController.h"
#include "support/AppHarness.h"

// Reads a book in the running app as a person does.
namespace pelio::test::reading {

// A chapter and a page in it, by their indexes.
using Place = std::pair<qint64, qint64>;

NVKRootViewController& reader();
EKODataManager& hub();

// Takes effect at the next opening.
void usePageCurl(bool curls);
// Opens the book where its record says, waits for the page and taps the first-use guide away.
void open(App& app, const BookPtr& book);
// Until the page that is shown has its picture or has failed to get one.
void waitForPage();

// By a tap in an outer fifth; they return when the new page has come to rest.
void turnForward(int pages = 1);
void turnBack(int pages = 1);

Place place();
QString footerProgress();
// The words on the page that is shown, and the offset of the first of them in their chapter.
QString pageText();
qint64 pageOffset();
// The middle of the first sentence on the page that holds these words.
QPointF pointOfText(const QString& words);
// Whether the area of the screen has a pixel of exactly this colour.
bool screenHasColor(const QColor& color, const QRectF& area = screenBounds());

// An EPUB of a first chapter with a link "去看注释" and a picture, an empty chapter, and a long one. The link and the
// catalogue's last row lead to the words "注释在此", several pages into the long chapter.
QByteArray sampleEpub();

} // namespace pelio::test::reading
