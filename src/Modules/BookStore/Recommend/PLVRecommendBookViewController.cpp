/*
 * Shows the recommended books as a full-screen carousel of cards over a blurred picture, with the
 * middle card's read count and arrival date above. The screen grows out of the shelf's entry in
 * viewWillAppear and shrinks back into it in close, both through zoomIntoEntry and setCardSpacing.
 * When the carousel comes to rest, setCurrentBook moves the words to the card in the middle. A
 * card's taps lead to the reader, the book's cover page or the shelf. Adding a book plays a timed
 * flight whose views are kept in m_animationLayers until cleanAnimationLayers removes them.
 */
#include "Modules/BookStore/Recommend/PLVRecommendBookViewController.h"

#include "CommonLibs/Models/PLVBookModel.h"
#include "CommonLibs/Models/PLVBookReadingInfo.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "Content/PLVBookReaderDataManager.h"
#include "Modules/BookStore/Recommend/PLVRecommendBookManager.h"
#include "Modules/BookStore/Recommend/PLVRecommendFlyingBook.h"
#include "Platform/System/Queues.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/StyledText.h"
#include "Shared/Cells/PLVCollectionViewLinerLayout.h"
#include "Shared/Navigator.h"
#include "Shared/OpenBook/PLVOpenBookAnimationView.h"
#include "Shared/Pop/PLVPopSpringButton.h"
#include "Shared/Progress/UIImageEffects.h"

#include <QLocale>
#include <QUrl>

namespace pelio {
namespace {

// Below this height the tall card would reach up into the read count and its date, so the short card is used.
constexpr double kSmallScreenHeight = 600;
// Shared by the zoom, the fade of the words and the change of card spacing. In close, the zoom and
// the spacing run side by side and end together because of it.
constexpr Duration kZoom = 280ms;
// The zoom takes the tall card's height on every screen.
constexpr double kZoomItemHeight = 390;
// The shelf's cover starts a little inside its frame and grows to about a card's size as it fades.
constexpr double kCoverStartScale = 0.94;
constexpr QSizeF kCoverEndScale{2.864, 3.333};
constexpr double kButtonWidth = 126;
// These add up with kShelfDrop: the cards wait 400 ms after the tap, dim for 200 ms, stay dim for
// the 840 ms of the drop and need 200 ms to return, 1640 ms in all.
constexpr Duration kShelfDimDelay = 400ms;
constexpr Duration kShelfDim = 200ms;
// The book's way onto the shelf: it hops up, turns its spine to the viewer, shrinks and drops onto the strip that has
// risen from the foot of the screen, and then sinks away with it.
constexpr Duration kShelfDrop = 840ms;
constexpr Duration kShelfUp = 200ms;
constexpr Duration kHopped = 160ms;
constexpr Duration kLanded = 640ms; // when the shelf starts to sink
constexpr Duration kBookTurn = 280ms;
// Shorter than kBookTurn, so the front cover disappears 40 ms before the turn ends.
constexpr Duration kCoverGone = 240ms;
constexpr double kShrunkScale = 0.8;
constexpr double kHop = 25;
constexpr double kBelowFoot = 47; // how far below the screen the book's own foot comes to rest on the shelf
constexpr double kShelfHeight = 82;
const QString kShelfMovingKey = "ShelfMoving";
const QString kAddToBookShelfKey = "AddToBookShelf";

// A share of the shelf animation.
double shareOfDrop(Duration time) {
    // Key times run from 0 to 1 over kShelfDrop, so a moment given here must not lie beyond 840
    // ms. kHopped gives 160 / 840, about 0.19, and kLanded 640 / 840, about 0.76.
    return toSeconds(time) / toSeconds(kShelfDrop);
}
const QColor kAccent = colorWithHex(0x00c98d);

bool isSmallScreen() {
    // A screen exactly 600 high still takes the tall card.
    return screenHeight() < kSmallScreenHeight;
}

double itemHeight() {
    return isSmallScreen() ? 330 : 390;
}

} // namespace

// One card: cover, title, author, a two-line blurb, and the two buttons at its foot.
class PLVRecommendCollectionViewCell : public Cell {
public:
    // Set anew each time the card is handed out. The tap handlers look them up at the moment of
    // the tap, so a reused card needs no new wiring, and they test for an empty one because
    // calling that would throw.
    std::function<void()> readTapped;
    std::function<void()> addTapped;
    std::function<void()> coverTapped;

    PLVRecommendCollectionViewCell() {
        const double width = PLVRecommendBookViewController::kItemWidth;
        const double height = itemHeight();
        // The cover and the texts hang from top, while the buttons are measured up from the foot
        // by band. The button row thus starts at 390 - 80 = 310 on the tall card and at 330 - 60 =
        // 270 on the short one.
        const double top = isSmallScreen() ? 24 : 48;
        const double band = isSmallScreen() ? 60 : 80;
        setFrame(QRectF(0, 0, width, height));
        setBackgroundColor(Qt::white);
        setCornerRadius(3);
        setShadow({.color = withAlpha(colorWithHex(0xf30034), 0.1), .radius = 8, .offset = {0, 16}});

        m_cover = add<ImageView>(QRectF(73.5, top, 105, 140));
        m_cover->setName("recommend.cover");
        m_cover->setContentMode(ContentMode::ScaleToFill);
        m_cover->setBorder(hairline(), QColor(0, 0, 0, 26));
        m_cover->setUserInteractionEnabled(true);
        m_cover->onTap([this] {
            if (coverTapped)
                coverTapped();
        });

        m_title = add<Label>(QRectF(20, top + 158, width - 40, 17));
        m_title->setFont(appFont(16));
        m_title->setTextColor(colorWithHex(0x333333));
        m_title->setAlignment(Qt::AlignCenter);
        m_author = add<Label>(QRectF(20, top + 190, width - 40, 12));
        m_author->setFont(appFont(11));
        m_author->setTextColor(colorWithHex(0xb1b1b3));
        m_author->setAlignment(Qt::AlignCenter);
        m_blurb = add<Label>(QRectF(20, top + 224, width - 40, 36));
        m_blurb->setFont(appFont(11));
        m_blurb->setTextColor(colorWithHex(0x666666));
        m_blurb->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        m_blurb->setNumberOfLines(2);
        m_blurb->setLineSpacing(4);

        m_readButton = add<PLVPopSpringButton>(QRectF(0, height - band, kButtonWidth, band));
        m_readButton->setName("recommend.read");
        m_readButton->setTitle(localized("StringBookShelfRecommendBookTryReading"));
        m_addButton = add<PLVPopSpringButton>(QRectF(width - kButtonWidth, height - band, kButtonWidth, band));
        m_addButton->setName("recommend.add");
        m_addButton->setTitle(localized("StringBookShelfRecommendBookAddShelf"));
        // One button serves both states: disabling it in updateAddButtonStatus also switches its
        // words.
        m_addButton->setTitle(localized("StringBookShelfRecommendBookAdded"), ControlState::Disabled);
        for (Button* button : {m_readButton, m_addButton}) {
            button->setTitleColor(kAccent);
            button->setTitleColor(kAccent, ControlState::Disabled);
            button->setFont(appFont(14));
        }
        m_readButton->onClick([this] {
            if (readTapped)
                readTapped();
        });
        m_addButton->onClick([this] {
            if (addTapped)
                addTapped();
        });
        // A line half a point wide, centred on the add button's left edge and halfway up the row:
        // on the tall card it starts at 310 + (80 - 20) / 2 = 340 and is 20 high.
        add<View>(QRectF(width - kButtonWidth - 0.25, height - band + (band - 20) / 2, 0.5, 20))
            ->setBackgroundColor(colorWithHex(0xe5e5e5));
    }

    // Must set everything that depends on the book, the add button included, because a reused card
    // still shows its previous one. The book must not be null.
    void configCellWithBookModel(const RecommendBookPtr& book) {
        m_book = book;
        m_title->setText(book->name);
        m_author->setText(book->author);
        m_blurb->setText(book->blurb);
        const QImage placeholder = picture("bookshelf_default_cover_0");
        const QUrl address(book->coverUrl);
        // An address without a scheme or host, such as "covers/1.jpg" or an empty one, gets the
        // placeholder instead of a download.
        if (!address.host().isEmpty() && !address.scheme().isEmpty())
            m_cover->setImageUrl(book->coverUrl, placeholder);
        else
            m_cover->setImage(placeholder);
        updateAddButtonStatus();
    }

    // The card shares the book object with the controller, but a change of inBookShelf shows only
    // once this is called. A card without a book counts as not added.
    void updateAddButtonStatus() {
        const bool added = m_book && m_book->inBookShelf;
        m_addButton->setEnabled(!added);
        m_addButton->setAlpha(added ? 0.5 : 1);
    }

    ImageView* cover() const { return m_cover; }

private:
    RecommendBookPtr m_book;
    ImageView* m_cover;
    Label* m_title;
    Label* m_author;
    Label* m_blurb;
    Button* m_readButton;
    Button* m_addButton;
};

PLVRecommendBookViewController::PLVRecommendBookViewController(const QImage& backgroundImage)
    : m_backgroundImage(backgroundImage), m_recommendBooks(PLVRecommendBookManager::sharedInstance().recommendBooks()) {
    // The shelf stays behind the screen, for the opening book to leave it on show as the screen fades.
    setModalStyle(ModalStyle::Overlay);
    setCapturesStatusBarAppearance(true);
    setModalTransition(ModalTransition::Fade);
}

std::pair<quint64, QString> PLVRecommendBookViewController::readCountTarget(const QString& readNumber) {
    // Without a closing plus the count is not used at all: "15" gives 0 with the second wording,
    // "15+" gives 15 with the first.
    if (!readNumber.endsWith('+'))
        return {0, localized("StringBookShelfRecommendBookReadNumberSuffix2")};
    const QString number = readNumber.chopped(1);
    qsizetype digits = 0;
    // Stops at the first character that is not a digit, so "12a+" gives 12. A lone "+" gives 0,
    // and so does a number too large for 64 bits.
    while (digits < number.size() && number.at(digits).isDigit())
        ++digits;
    return {number.left(digits).toULongLong(), localized("StringBookShelfRecommendBookReadNumberSuffix")};
}

void PLVRecommendBookViewController::viewDidLoad() {
    PLVUIViewController::viewDidLoad();
    const QRectF bounds = view()->bounds();
    view()->setName("recommend");
    m_background = view()->add<ImageView>(bounds);
    m_background->setContentMode(ContentMode::ScaleToFill);
    m_background->setImage(
        UIImageEffects::imageByApplyingBlurToImage(m_backgroundImage, 40, QColor(255, 255, 255, 61), 1.6));
    // This veil has no member, so the zoom fades the picture beneath it but leaves the veil as it
    // is. Views are added from back to front here, which puts the carousel over the veil and the
    // words and the close button over the carousel.
    view()->add<View>(bounds)->setBackgroundColor(QColor(0, 0, 0, 40));

    auto layout = std::make_unique<PLVCollectionViewLinerLayout>(kItemWidth, itemHeight());
    // The cards begin at the spread spacing; viewWillAppear brings them to kCardSpacing, at once
    // or after the zoom.
    layout->setMinimumLineSpacing(kSpreadSpacing);
    m_carousel = view()->add<CollectionView>(bounds, std::move(layout));
    m_carousel->setName("recommend.cards");
    m_carousel->setShowsScrollIndicator(false);
    m_carousel->setSource(this);
    connect(m_carousel, &ScrollView::didEndScrolling, this, [this] { carouselCameToRest(); });

    configTitleLabel();
    configCloseButton();
    // Both notices take the screen away without animation, and so without the zoom back into the
    // entry.
    kCheckNeedExitViews.observe(this, [this] { dismiss(false); });
    kCheckNeedExitViewsForSignIn.observe(this, [this] { dismiss(false); });
}

void PLVRecommendBookViewController::configTitleLabel() {
    const double width = view()->width();
    // The line mixes two fonts, so the label takes the height of the taller one. The digits are
    // just a sample for measuring.
    const double lineHeight = std::max(textSize("99999", boldSystemFont(36)).height(),
                                       textSize(localized("StringBookShelfRecommendBookReadNumberSuffix"),
                                                QFont(systemFont(22).family(), 22, -1, true))
                                           .height());
    m_readNumber = view()->add<Label>(QRectF(15, 30, width - 30, lineHeight));
    m_readNumber->setName("recommend.readNumber");
    m_readNumber->setTextColor(Qt::white);
    m_readNumber->setAlignment(Qt::AlignCenter);
    // The count's label starts at 30, so the date lies 8 below its end: with a line height of 43,
    // the count ends at 73 and the date starts at 81.
    m_pushDate = view()->add<Label>(QRectF(15, lineHeight + 38, width - 30, 12));
    m_pushDate->setName("recommend.date");
    m_pushDate->setFont(appFont(9));
    m_pushDate->setTextColor(QColor(255, 255, 255, 128));
    m_pushDate->setAlignment(Qt::AlignCenter);
}

void PLVRecommendBookViewController::configCloseButton() {
    // Leaves 32 below the 24-high button, or 12 on a small screen: at a height of 568 it starts at
    // 568 - 56 + 20 = 532 and ends at 556.
    const double y = view()->height() - 24 - 32 + (isSmallScreen() ? 20 : 0);
    m_closeBtn = view()->add<PLVPopSpringButton>(QRectF((view()->width() - 24) / 2, y, 24, 24));
    m_closeBtn->setName("recommend.close");
    m_closeBtn->setImage(picture("recommendbook_close"));
    m_closeBtn->setTouchMargins(QMarginsF(10, 10, 10, 10));
    m_closeBtn->onClick([this] { close(); });
}

// The cards grow out of the shelf's entry, and the words above and below them fade in after.
void PLVRecommendBookViewController::viewWillAppear(bool animated) {
    PLVUIViewController::viewWillAppear(animated);
    // The screen can appear again after something covered it; the flag keeps the entrance from
    // playing twice.
    if (m_hasZoomedIn)
        return;
    m_hasZoomedIn = true;
    // Without a frame there is nothing to grow from, so the cards go straight to their final
    // spacing and the words are never hidden.
    if (m_initialFrame.isEmpty())
        return setCardSpacing(kCardSpacing, false);
    const QList<View*> words{m_readNumber, m_pushDate, m_closeBtn};
    QPointer<ImageView> cover;
    // The starting state is set without animation and before animate is called, so that the zoom
    // has a place to move from.
    withoutAnimation([&] {
        zoomIntoEntry(true);
        m_background->setAlpha(0);
        for (View* word : words)
            word->setAlpha(0);
        if (!m_initialImage.isNull()) {
            cover = view()->add<ImageView>(m_initialFrame, m_initialImage);
            cover->setName("recommend.entryCover");
            cover->setScale(kCoverStartScale);
        }
    });
    // Borrows the method's locals by reference, so it is fit only for a block that runs before the
    // method returns. The completion below runs later and therefore copies the words and the cover
    // pointer.
    const auto swell = [&] {
        zoomIntoEntry(false);
        m_background->setAlpha(1);
        if (cover) {
            cover->setScale(kCoverEndScale.width(), kCoverEndScale.height());
            cover->setAlpha(0);
            cover->setCenter(view()->bounds().center());
        }
    };
    animate({.duration = kZoom, .curve = Curve::EaseOut}, swell, this, [this, words, cover](bool) {
        if (cover)
            cover->discard();
        // The second half of the entrance: the words fade in while the cards take their spacing,
        // so it is complete 560 ms after it began.
        animate({.duration = kZoom, .allowsTouches = true}, [&] {
            for (View* word : words)
                word->setAlpha(1);
        });
        setCardSpacing(kCardSpacing, true);
    });
}

// The card in the middle stays there while the others close in on it or move away.
void PLVRecommendBookViewController::setCardSpacing(double spacing, bool animated) {
    // The cast holds because viewDidLoad gives the carousel this very layout; another layout there
    // would break it here and in cardSpacing.
    auto* layout = static_cast<PLVCollectionViewLinerLayout*>(&m_carousel->layout());
    const double from = layout->spacing().line;
    // The index of the card in the middle, from the offset and the present distance between cards:
    // at a distance of 300, an offset of 620 gives 2.07 and so card 2. It is fixed before the
    // spacing changes, as the same offset would later point to another card.
    const double middle = std::round(m_carousel->contentOffset().x() / (kItemWidth + from));
    const auto step = [this, layout, from, spacing, middle](double progress) {
        // The last step sets the spacing itself rather than a computed value, so no rounding
        // remains in it.
        layout->setMinimumLineSpacing(progress < 1 ? from + (spacing - from) * progress : spacing);
        m_carousel->invalidateLayout();
        // Reads the spacing just set, so it must come after it. For card 2, a distance shrinking
        // from 300 to 270 moves the offset from 600 to 540.
        m_carousel->setContentOffset({middle * (kItemWidth + layout->spacing().line), 0});
    };
    if (animated)
        m_spacingChange.start({.duration = kZoom}, step);
    else
        step(1);
}

double PLVRecommendBookViewController::cardSpacing() const {
    return static_cast<const PLVCollectionViewLinerLayout&>(m_carousel->layout()).spacing().line;
}

// Sets an end state and leaves the timing to the caller: at once inside withoutAnimation,
// gradually inside animate.
void PLVRecommendBookViewController::zoomIntoEntry(bool intoEntry) {
    const QRectF full = view()->bounds();
    if (!intoEntry) {
        // The scale goes back to 1 before the frame is set, so that the frame applies to an
        // unscaled view.
        m_carousel->setScale(1);
        m_carousel->setFrame(full);
        m_carousel->setAlpha(1);
        return;
    }
    m_carousel->setCenter(m_initialFrame.center());
    // Scales by a card's size, not the carousel's, so the middle card ends up as large as the
    // entry. An entry 130 high gives 130 / 390, a third.
    m_carousel->setScale(m_initialFrame.width() / kItemWidth, m_initialFrame.height() / kZoomItemHeight);
    m_carousel->setAlpha(0);
}

void PLVRecommendBookViewController::viewDidAppear(bool animated) {
    PLVUIViewController::viewDidAppear(animated);
    // The first book is chosen only once the screen is there, so its count runs where it can be
    // seen. On a later appearance the current book stays.
    if (!m_currentBook && !m_recommendBooks.isEmpty())
        setCurrentBook(m_recommendBooks.first());
}

int PLVRecommendBookViewController::itemCount(CollectionView&, int) {
    return static_cast<int>(m_recommendBooks.size());
}

Cell* PLVRecommendBookViewController::cellForItem(CollectionView& collection, IndexPath path) {
    auto* cell = collection.dequeue<PLVRecommendCollectionViewCell>();
    const RecommendBookPtr book = m_recommendBooks.value(path.row);
    cell->configCellWithBookModel(book);
    // The handlers replace those of the card's previous book. Each holds the book by shared
    // pointer, and the card pointer inside cannot outlive the card that owns the handler.
    cell->readTapped = [this, cell, book] { readBook(*cell, book); };
    cell->addTapped = [this, cell, book] { addBookToShelf(*cell, book); };
    cell->coverTapped = [this, book] { gotoBookCover(book); };
    return cell;
}

void PLVRecommendBookViewController::setCurrentBook(const RecommendBookPtr& book) {
    // Compares the objects, so coming to rest on the same card does not start the count again.
    if (book == m_currentBook)
        return;
    m_currentBook = book;
    updateReadNumber(book->readNumber);
    // Drops the fraction of a second, which serves only to order books that arrived together.
    const QDateTime arrived = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(book->pushTime));
    // The locale is fixed, so names of months or days in the format come out in Chinese whatever
    // the device's language.
    m_pushDate->setText(QLocale(QLocale::Chinese, QLocale::China)
                            .toString(arrived, localized("StringBookShelfRecommendBookTimeFormat")));
}

// Counts from what shows to the new number; the number is large and upright, the words after it slanted.
void PLVRecommendBookViewController::updateReadNumber(const QString& readNumber) {
    const auto [target, suffix] = readCountTarget(readNumber);
    // Starts from the number on show, which each step records in m_shownCount, so a count begun
    // while another is unfinished goes on without a jump. From 15 to 115, a progress of 0.5 shows
    // 65.
    const double from = m_shownCount;
    const auto show = [this, suffix](double value) {
        m_shownCount = value;
        // The fraction is cut off, not rounded: 64.9 shows as 64.
        const QString number = QString::number(static_cast<qint64>(value));
        QFont slanted = systemFont(22);
        slanted.setItalic(true);
        // The two runs must cover the text without a gap: for "65" the first has length 2 and the
        // suffix starts at 2.
        m_readNumber->setText(number + suffix,
                              {TextRun{.start = 0, .length = number.size(), .font = boldSystemFont(36)},
                               TextRun{.start = number.size(), .length = suffix.size(), .font = slanted}});
    };
    m_counter.start(
        {.duration = kCountDuration, .curve = Curve::EaseOut},
        [show, from, target](double progress) { show(from + (static_cast<double>(target) - from) * progress); },
        [show, target] { show(static_cast<double>(target)); });
}

void PLVRecommendBookViewController::carouselCameToRest() {
    reportClick(10027, Stat::Click_BookShelf_RecommendBook_Scroll, Stat::PageView_BookShelf);
    // The middle of the visible part in the content's coordinates. If it falls between two cards,
    // there is no path and the current book stays.
    const QPointF middle = m_carousel->contentOffset() + QPointF(m_carousel->width() / 2, m_carousel->height() / 2);
    if (const auto path = m_carousel->indexPathAt(middle); path && path->row < m_recommendBooks.size())
        setCurrentBook(m_recommendBooks[path->row]);
}

// Back into the shelf's entry.
void PLVRecommendBookViewController::close() {
    reportClick(10028, Stat::Click_BookShelf_RecommendBook_Close, Stat::PageView_BookShelf);
    if (m_initialFrame.isEmpty())
        return dismiss(true);
    // Keeps a second tap from starting another close, or opening a book, while the screen shrinks.
    view()->setUserInteractionEnabled(false);
    setCardSpacing(kSpreadSpacing, true);
    animate(
        {.duration = kZoom, .curve = Curve::EaseOut},
        [&] {
            zoomIntoEntry(true);
            // The casts give the list a single element type, as the pointers are of different
            // classes.
            for (View* word : {static_cast<View*>(m_readNumber), static_cast<View*>(m_pushDate),
                               static_cast<View*>(m_closeBtn), static_cast<View*>(m_background)})
                word->setAlpha(0);
        },
        this, [this](bool) { dismiss(true); });
}

// The book opens from its card's cover, and the screen fades away under it, leaving the shelf behind the book.
void PLVRecommendBookViewController::readBook(PLVRecommendCollectionViewCell& cell, const RecommendBookPtr& book) {
    auto* opening = new PLVOpenBookAnimationView(PLVOpenBookAnimationView::Purpose::Open, cell.cover()->screenFrame());
    opening->setCoverSnapshot(cell.cover()->image());
    // Connected before the reader is asked to open, so a stage reached during that call is not
    // missed.
    connect(opening, &PLVOpenBookAnimationView::stageReached, this,
            [this](PLVOpenBookAnimationView::Stage stage) { bookOpeningReached(stage); });

    const BookPtr model = book->bookModel();
    book->inBookShelf = true;
    auto& records = PLVBookReaderDataManager::sharedInstance();
    // An existing record lets the book open where the reader left off; a book without one gets a
    // new record, whose initial place is used.
    ReadingInfoPtr record = records.getBookReadingInfoByBookID(model->bookID);
    if (!record)
        record = records.newReadingInfoByBookID(model->bookID);
    records.addOrUpdateBookReadingInfo(record);
    const ReadingPlace place{record->currentChapterIndex, record->currentChapterOffset, record->currentOffsetType};
    // A book that will not open has been explained in a toast on the shelf, which this screen would hide.
    if (!port<Navigator>().showReaderWithBook(model, ReaderOrigin::BookShelf, place, opening))
        return dismiss(false);
    reportClick(10025, Stat::Click_BookShelf_RecommendBook_Read, Stat::PageView_BookShelf);
}

void PLVRecommendBookViewController::bookOpeningReached(PLVOpenBookAnimationView::Stage stage) {
    using Stage = PLVOpenBookAnimationView::Stage;
    if (stage == Stage::WillOpen) {
        // Takes half the opening's time, so the shelf is in view before the book is fully open.
        animate(PLVOpenBookAnimationView::kDuration / 2, [this] { view()->setAlpha(0); });
    } else if (stage == Stage::DidOpen) {
        // Makes sure the screen is invisible when it is dismissed, even if the fade has not
        // finished.
        withoutAnimation([this] { view()->setAlpha(0); });
        dismiss(false);
    }
}

void PLVRecommendBookViewController::addBookToShelf(PLVRecommendCollectionViewCell& cell,
                                                    const RecommendBookPtr& book) {
    const AddBookResult result =
        PLVBookMarkDataManager::sharedInstance().addBookFromBookStoreWithModel(book->bookModel());
    // A book that could not be added stays unmarked and does not fly; the reader gets the toast
    // for that result instead.
    if (result != AddBookResult::Added)
        return PLVBookMarkDataManager::showAddToShelfToastView(result);

    reportClick(10026, Stat::Click_BookShelf_RecommendBook_Add, Stat::PageView_BookShelf);
    onMain(processOwner(), [] { kShelfBooksReload.post(); });
    // Marked at once, while the button waits for the end of the flight. A card set up for this
    // book in the meantime already shows it as added.
    book->inBookShelf = true;
    flyToShelf(cell, book);
}

// A moment after the tap the cards dim around the card's cover, which then flies onto a shelf that rises from the foot
// of the screen; then the cards come back, the add button showing the book as added.
void PLVRecommendBookViewController::flyToShelf(PLVRecommendCollectionViewCell& cell, const RecommendBookPtr& book) {
    // The cover's frame is given in screen coordinates and converted to this view's, so the flying
    // copy starts exactly over the card's cover.
    auto* flying = new PLVRecommendFlyingBook(view()->convertFrom(cell.cover()->screenFrame(), nullptr),
                                              cell.cover()->image(), book->name);
    view()->addSubview(flying);
    // The card may be gone by the time the flight ends. If it was reused for another book, the
    // update is still right, because the card reads the state of the book it then shows.
    QPointer<PLVRecommendCollectionViewCell> card = &cell;
    animate(
        {.duration = kShelfDim, .delay = kShelfDimDelay, .curve = Curve::EaseOut, .allowsTouches = true},
        [&] {
            m_carousel->setAlpha(0.1);
            cell.cover()->setAlpha(1);
            m_closeBtn->setAlpha(0.1);
        },
        flying,
        [this, flying, card](bool) {
            startAddAnimation(flying);
            // Starts together with the flight, and its delay of kShelfDrop holds the cards back
            // until the shelf has sunk. The two must keep the same length, as the completion
            // removes the flying views.
            animate(
                {.duration = kShelfDim, .delay = kShelfDrop, .curve = Curve::EaseOut, .allowsTouches = true},
                [&] {
                    m_carousel->setAlpha(1);
                    m_closeBtn->setAlpha(1);
                    if (card)
                        card->updateAddButtonStatus();
                },
                this, [this](bool) { cleanAnimationLayers(); });
        });
}

void PLVRecommendBookViewController::startAddAnimation(PLVRecommendFlyingBook* book) {
    // Clears what an earlier flight left. The new book is not in the list yet, so it is untouched.
    cleanAnimationLayers();
    const QRectF screen = view()->bounds();

    auto* shelf = view()->add<ImageView>(QRectF(0, screen.height(), screen.width(), kShelfHeight),
                                         picture("recommendbook_shelf"));
    shelf->setName("recommend.shelf");
    shelf->setContentMode(ContentMode::Center);
    // The shelf sits just below the screen, and the values are added to that place: -82 brings it
    // fully into view at 200 ms, it rests there until 640 ms, and 82 takes it one height further
    // down.
    shelf->addAnimation(kShelfMovingKey, {.property = Property::PositionY,
                                          .values = {0, -kShelfHeight, -kShelfHeight, kShelfHeight},
                                          .keyTimes = {0, shareOfDrop(kShelfUp), shareOfDrop(kLanded), 1},
                                          .duration = kShelfDrop,
                                          .keyCurves = {Curve::EaseOut, Curve::EaseIn, Curve::EaseOut},
                                          .additive = true});

    QPointer<View> cover = book->coverFace();
    // Hidden in one step, not faded. The guarded pointer covers a book that was removed before the
    // 240 ms were over.
    after(kCoverGone, this, [cover] {
        if (cover)
            withoutAnimation([&] { cover->setAlpha(0); });
    });

    // The book turns in space, which its faces show frame by frame; it hops, drops and shrinks as a whole.
    QPointer<PLVRecommendFlyingBook> turning = book;
    m_bookTurn.start({.duration = kBookTurn, .curve = Curve::EaseOut}, [turning](double progress) {
        if (turning)
            turning->setTurn(progress);
    });
    const double y = book->position().y();
    // The way down from the book's present frame, before any shrinking: with the screen's foot at
    // 667 and the book's at 400, it is 267 + 47 = 314.
    const double drop = screen.bottom() - book->frame().bottom() + kBelowFoot;
    book->addAnimation(kAddToBookShelfKey, {.property = Property::PositionY,
                                            .values = {y, y - kHop, y + drop, y + drop + book->height()},
                                            .keyTimes = {0, shareOfDrop(kHopped), shareOfDrop(kLanded), 1},
                                            .duration = kShelfDrop,
                                            .keyCurves = {Curve::EaseOut, Curve::EaseOut, Curve::EaseOut}});
    // Has a key of its own, so that it runs beside the movement. It begins at the top of the hop
    // and lasts 640 - 160 = 480 ms, which ends it at the landing.
    book->addAnimation(kAddToBookShelfKey + ".scale", {.property = Property::Scale,
                                                       .from = 1,
                                                       .to = kShrunkScale,
                                                       .duration = kLanded - kHopped,
                                                       .delay = kHopped,
                                                       .curve = Curve::Linear});
    // The book is gone below the foot of the screen by then, and leaves with the shelf.
    m_animationLayers = {shelf, book};
}

void PLVRecommendBookViewController::cleanAnimationLayers() {
    // The member is emptied before the views are discarded, so a call made meanwhile finds nothing
    // left to remove. Views already destroyed show up as null and are skipped.
    for (const QPointer<View>& layer : std::exchange(m_animationLayers, {})) {
        if (layer) {
            layer->removeAllAnimations();
            layer->discard();
        }
    }
}

void PLVRecommendBookViewController::gotoBookCover(const RecommendBookPtr& book) {
    if (book->bookID.isEmpty())
        return;
    reportClick(10031, Stat::Click_BookShelf_RecommendBook_BookCover, Stat::PageView_BookShelf);
    // The cover page opens from the dismissal's own callback, which holds a copy of the id and so
    // needs neither this screen nor the book object.
    dismiss(false, [bookID = book->bookID] { port<Navigator>().GotoBookCoverWithBid(bookID, false); });
}

} // namespace pelio
