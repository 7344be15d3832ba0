#include "Modules/BookShelfClasses/BookShelfViews/BookCoverView.h"

#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Models/PLVBookModel.h"
#include "Modules/BookShelfClasses/BookShelfViews/BookDownloadRing.h"
#include "Platform/System/Files.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/ImageEffects.h"
#include "Platform/Ui/ImageLoader.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Screen.h"
#include "Shared/Badges/PLVSimpleBadgeView.h"
#include "Shared/Theme/PLVAppThemeManager.h"

#include <QImageReader>
#include <QRandomGenerator>

namespace pelio {
namespace {

constexpr int kDefaultCoverCount = 4;
constexpr double kSpineShare = 0.09; // of a default cover's width
constexpr double kCaptionWidth = 60;
constexpr double kBadgeOverhang = 7;
// An imported book's cover can be a poster, and the picture stays in memory with the book.
constexpr QSize kLargestKeptCover{360, 480};

QImage readLocalCover(const PLVBookModel& book) {
    // A server can claim that a book is local, and would then choose the file.
    if (!book.isLocalBook() || !isPlainPathComponent(book.coverUrl))
        return {};
    QImageReader reader(PLVFileManager::sharedInstance().getLocalBooksDir() + '/' + book.coverUrl);
    // The content decides the format, so a wrong file extension does not matter. A missing or
    // broken file gives a null image, which sends showBook on to its next source.
    reader.setDecideFormatFromContent(true);
    if (reader.size().isValid())
        reader.setScaledSize(reader.size().boundedTo(kLargestKeptCover));
    return reader.read();
}

// Picks a random cover once, while the index is still negative, and saves it so that the book
// keeps the same look. The remainder keeps a stored index in range: 6 gives cover 2.
QImage standInFor(PLVBookModel& book) {
    if (book.isRecommendBookPlaceholder())
        return picture("recommendbook_default_cover");
    if (book.defaultCoverIndex < 0) {
        book.defaultCoverIndex = QRandomGenerator::global()->bounded(kDefaultCoverCount);
        book.asyncSave();
    }
    return picture(QString("bookshelf_default_cover_%1.png").arg(book.defaultCoverIndex % kDefaultCoverCount));
}

} // namespace

BookCoverView::BookCoverView(double width) : View({0, 0, width, width * 4 / 3}) {
    setUserInteractionEnabled(false);
    m_imageView = add<ImageView>(bounds());
    m_imageView->setBorder(hairline(), withAlpha(Qt::black, 0.1));
    // The veil and the mark of edit mode lie under what is written on a default cover.
    m_selectionVeil = add<View>(bounds());
    m_selectionVeil->setBackgroundColor(withAlpha(Qt::white, 0.5));
    m_selectionVeil->setHidden(true);
    m_selectionMark =
        add<ImageView>(QRectF(width - 29, height() - 29, 25, 25), picture("bookshelf_selection_undo.png"));
    m_selectionMark->setHidden(true);

    // Centres the caption on the part of the cover beside the spine: at a width of 100 the spine
    // takes 9, and the caption of 60 leaves 31 of the other 91, so x = 9 + 15.5 = 24.5.
    const double captionX = kSpineShare * width + ((1 - kSpineShare) * width - kCaptionWidth) / 2;
    m_nameLabel = add<Label>(QRectF(captionX, 31.5, kCaptionWidth, height() - 63), QString(), appFont(10),
                             themeColor("BookShelfDefaultCoverLabelTextColor"), Qt::AlignHCenter | Qt::AlignTop);
    m_nameLabel->setNumberOfLines(3);
    m_nameLabel->setLineSpacing(4);
    m_nameLabel->setShadow({.color = withAlpha(Qt::black, 0.3), .radius = 1, .offset = {0, -1}});
    m_fileTypeLabel = add<Label>(QRectF(captionX, height() - 30, kCaptionWidth, 15), QString(), appFont(8),
                                 withAlpha(Qt::black, 0.3), Qt::AlignHCenter);
    m_onlineMark = add<ImageView>(QRectF(width - 33, height() - 20, 28, 15), picture("bookshelf_onlinebook_icon"));
    m_onlineMark->setName("shelf.onlineMark");
}

void BookCoverView::showBook(const BookPtr& book) {
    m_book = book;
    m_nameLabel->setText(book->isRecommendBookPlaceholder() ? QString() : book->bookName);
    m_fileTypeLabel->setText(book->localBookExtension());
    // This takes no account of the download ring, so showDownload has to follow showBook to hide
    // the mark again.
    m_onlineMark->setHidden(book->editStatus || book->isAllOffline() || book->isLocalBook());

    if (book->coverImage.isNull())
        book->coverImage = readLocalCover(*book);
    if (book->coverImage.isNull())
        book->coverImage = ImageLoader::sharedInstance().imageInMemory(book->coverUrl);
    if (!book->coverImage.isNull())
        return showPicture(book->coverImage, false);

    showPicture(standInFor(*book), true);
    if (!book->coverUrl.isEmpty())
        loadPicture();
}

void BookCoverView::loadPicture() {
    const QString url = m_book->coverUrl;
    // By the time the picture arrives, the book may be gone, have another address or no longer be
    // the one on show. The weak pointer keeps the load from holding the book alive. A picture for
    // a book that has left this view is still stored in that book, but it is not drawn here.
    ImageLoader::sharedInstance().load(url, this, [this, url, weakBook = std::weak_ptr(m_book)](const QImage& image) {
        const BookPtr book = weakBook.lock();
        if (!book || book->coverUrl != url || image.isNull())
            return;
        book->coverImage = image;
        if (book == m_book)
            showPicture(image, false);
    });
}

void BookCoverView::showPicture(const QImage& image, bool isStandIn) {
    m_nameLabel->setHidden(!isStandIn);
    m_fileTypeLabel->setHidden(!isStandIn || !m_book->isLocalBook());
    if (image.cacheKey() == m_pictureKey)
        return;
    m_pictureKey = image.cacheKey();
    m_imageView->setImage(makeOpaqueImage(image, size()));
    emit pictureChanged(m_imageView->image());
}

void BookCoverView::showDownload(const DownloadItemPtr& item, const BookPtr& book) {
    if (item && !m_downloadRing)
        m_downloadRing = add<BookDownloadRing>(QPointF(width() - 31, height() - 31));
    if (!m_downloadRing)
        return;
    m_downloadRing->setItem(item, book);
    // Both have the same corner.
    if (!m_downloadRing->isHidden())
        m_onlineMark->setHidden(true);
}

void BookCoverView::showBadge(int number) {
    if (number > 0 && !m_badge) {
        m_badge = add<PLVSimpleBadgeView>();
        // Connected before the first number is set, so that this number places the badge too. The
        // place depends on the badge's size: one 18 wide on a cover of 90 gets x = 79 and ends 7
        // beyond the right edge.
        connect(m_badge, &PLVSimpleBadgeView::badgeNumDidChanged, this, [this](int, QSizeF size) {
            m_badge->setOrigin({width() - size.width() + kBadgeOverhang, -kBadgeOverhang});
        });
    }
    if (m_badge)
        m_badge->setBadgeNumber(number);
}

void BookCoverView::showSelectionMark(bool shown) {
    m_selectionMark->setHidden(!shown);
}

void BookCoverView::showSelected(bool selected) {
    m_selectionVeil->setHidden(!selected);
    // The mark's picture changes only while the mark shows, so showSelectionMark(true) has to come
    // before this call.
    if (m_selectionMark->isHidden())
        return;
    m_selectionMark->setImage(picture(selected ? "bookshelf_selection_done.png" : "bookshelf_selection_undo.png"));
    m_selectionMark->addAnimation("appear", {.property = Property::Alpha, .from = 0, .to = 1, .duration = 400ms});
}

} // namespace pelio
