/*
 * Builds a shelf cell in one of two layouts and fills it from the book, download and reading
 * record it is handed. The constructor picks the labels by mode; the update methods write into
 * whichever labels that mode has, so a label that is null marks a layout without it.
 * updateDownloadInfo judges the item by the book that updateBookInfo stored, so the book has to
 * come first. Cells can be given another book later, and each update therefore sets its texts and
 * widths anew instead of building on the last ones.
 */
#include "Modules/BookShelfClasses/BookShelfViews/PLVBookItemView.h"

#include "CommonLibs/Models/PLVBookModel.h"
#include "CommonLibs/Models/PLVBookReadingInfo.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Label.h"
#include "Shared/Pop/PLVPopUitl.h"
#include "Shared/Theme/PLVAppThemeManager.h"
#include "Shared/Theme/PLVGlobalParameterDefine.h"

#include <cmath>

namespace pelio {
namespace {

constexpr double kTextsHeight = 38;
constexpr double kStatusWidth = 30;
const QString kUnnamedBounceKey = QStringLiteral("bounce");

// "12.5" and "12", never "12.0".
QString percentage(float progress) {
    // A negative progress, which updateBookReadingInfo uses for a missing record, counts as 0. One
    // decimal is always written, so ".0" can only stand at the end: 0.125 gives "12.5", and 1
    // gives "100.0", cut to "100".
    return QString::number(std::max(progress, 0.0F) * 100, 'f', 1).remove(".0");
}

} // namespace

QSizeF PLVBookItemView::cellCoverSize() {
    // At a scale of 1 this is 88 by 117.33, so the height is often not a whole number.
    const double width = contentsScale() * 88;
    return {width, width * 4 / 3};
}

QSizeF PLVBookItemView::cellSize() {
    return cellCoverSize() + QSizeF(0, kTextsHeight);
}

PLVBookItemView::PLVBookItemView(const QRectF& frame, Mode mode)
    : Cell(frame), m_mode(mode), m_cover(add<BookCoverView>(frame.width())) {
    if (mode == Mode::Recent)
        addRecentLabels();
    else
        addGridLabels();
    // Needs the labels of addGridLabels: it shifts the title and hides the history label.
    if (mode == Mode::Recommend)
        addRecommendTag();
}

void PLVBookItemView::addGridLabels() {
    // Rounded down so that the labels keep whole coordinates under a cover of fractional height.
    const double top = std::floor(m_cover->height());
    const double textWidth = std::floor(width());
    const QColor grey = themeColor("CommonTitleTextColor2");
    m_titleLabel =
        add<Label>(QRectF(0, top + 10, textWidth, 13), QString(), appFont(12), themeColor("CommonTitleTextColor1"));
    m_titleLabel->setMinimumScale(1); // neighbours in one size
    m_statusLabel = add<Label>(QRectF(0, top + 27, kStatusWidth, 12), QString(), appFont(11), grey);
    // Takes what the status label leaves of the row. updateBookInfo moves the border between the
    // two.
    m_historyLabel = add<Label>(QRectF(kStatusWidth, top + 27, textWidth - kStatusWidth, 12), QString(), appFont(11),
                                grey, Qt::AlignRight);
    for (Label* label : {m_titleLabel, m_statusLabel, m_historyLabel})
        label->setBackgroundColor(themeColor("BookShelfCellBackgroundColor"));
}

void PLVBookItemView::addRecentLabels() {
    setBackgroundColor(Qt::black); // shown where the cover was while it flies
    m_cover->setShadow({.color = withAlpha(Qt::black, 0.2), .radius = 5});

    // The cell is only as wide as its cover. With a cover of 78, a scale of 1 and a screen of 320,
    // the texts start at 98 and are 320 - 98 - 35 = 187 wide.
    const double x = std::floor(width() + contentsScale() * 20);
    const double textWidth = std::floor(screenWidth() - x - contentsScale() * 35);
    const QColor faint = withAlpha(Qt::white, 0.5);
    m_titleLabel = add<Label>(QRectF(x, 5, textWidth, 19), QString(), appFont(18), QColor(Qt::white));
    m_chapterLabel = add<Label>(QRectF(x, 29, textWidth, 13), QString(), appFont(12), faint);
    // It ends 90 before the title does. With the numbers above that is 215 in the strip, left of
    // the continue button, which starts at 236 on a screen of scale 2.
    m_historyLabel = add<Label>(QRectF(x, std::floor(m_cover->height()) - 23, textWidth - 90, 19), QString(),
                                namedFont("HelveticaNeue-Light", 18), faint);
}

void PLVBookItemView::addRecommendTag() {
    constexpr double kPadding = 4;
    const QColor grey = themeColor("CommonTitleTextColor2");
    auto* tag = add<Label>(QRectF(), localized("StringBookShelfRecommend"), appFont(9), grey, Qt::AlignCenter);
    tag->sizeToFit();
    tag->setSize(tag->size() + QSizeF(kPadding, kPadding));
    tag->setCenterY(m_titleLabel->center().y());
    tag->setBorder(1, grey);
    tag->setCornerRadius(3);
    tag->setBackgroundColor(themeColor("BookShelfCellBackgroundColor"));
    // Only the left edge moves, so the title gets narrower by what the tag takes: a tag 24 wide
    // makes it start at 28.
    m_titleLabel->setFrame(m_titleLabel->frame().adjusted(tag->width() + kPadding, 0, 0, 0));
    m_historyLabel->setHidden(true);
}

void PLVBookItemView::updateBookInfo(const BookPtr& book) {
    // A bounce belongs to the book that was tapped: a change of that book's download, such as the tap itself may
    // cause, lets it end.
    if (book != m_book) {
        removeAnimation(m_bounceKey);
        // Put back by hand, so that the next book does not start at a size the bounce had reached.
        setScale(1);
    }
    m_book = book;
    m_cover->showBook(book);
    // The picks keep the name they were stored with; their place is named in the language of this run.
    m_titleLabel->setText(book->isRecommendBookPlaceholder() ? localized("StringBookShelfRecommendBook")
                                                             : book->bookName);
    // Only the Recent layout has no status label; its history label keeps the frame it was built
    // with.
    if (!m_statusLabel)
        return;

    // In English the state needs more than its usual room.
    m_statusLabel->setText(PLVBookModel::bookStateString(book->bookState));
    // Measured from kStatusWidth and not from the current width, so that a long text does not
    // leave the label wide for the next book. A text 42 wide gives 42 and the history label then
    // starts there, its right edge unmoved; a text 20 wide gives 30.
    m_statusLabel->setWidth(std::max(kStatusWidth, m_statusLabel->sizeThatFits(size()).width()));
    QRectF rest = m_historyLabel->frame();
    rest.setLeft(m_statusLabel->right());
    m_historyLabel->setFrame(rest);
}

void PLVBookItemView::updateDownloadInfo(const DownloadItemPtr& item) {
    m_downloadItem = item;
    const bool shows = item && m_book && m_book->isDownloading() && !m_book->editStatus;
    m_cover->showDownload(shows ? item : nullptr, m_book);
}

void PLVBookItemView::updateBookReadingInfo(const ReadingInfoPtr& record) {
    m_record = record;
    if (m_mode == Mode::Recommend)
        return; // the placeholder was never read, and shows no progress
    // A null record becomes -1. The strip shows that as "0%"; in the grid the test for a negative
    // value comes first and keeps the null record from being read. A record with a readTime of 0
    // counts as never read, whatever its progress.
    const float progress = record ? record->readingProgress : -1;
    if (m_mode == Mode::Recent) {
        m_historyLabel->setText(percentage(progress) + '%');
        m_chapterLabel->setText(record ? record->currentChapterName : QString());
    } else if (progress < 0 || record->readTime == 0) {
        m_historyLabel->setText(localized("StringBookShelfNeverRead"));
    } else {
        m_historyLabel->setText(localized("StringBookShelfHadRead").arg(percentage(progress)));
    }
}

void PLVBookItemView::setEditStatus(bool editing) {
    m_cover->showSelectionMark(editing);
    if (!editing)
        setSelectionStatus(false);
}

void PLVBookItemView::bounce(const QString& key) {
    // In the strip the cover moves alone and the texts beside it stand still; in the grid the
    // whole cell moves.
    View* target = m_mode == Mode::Recent ? static_cast<View*>(m_cover) : this;
    // Goes by the old key, so it must come before the new one is stored.
    target->removeAnimation(m_bounceKey);
    m_bounceKey = key.isEmpty() ? kUnnamedBounceKey : key;
    target->addAnimation(m_bounceKey, PLVPopUitl::PopAnimationSpringTwoAnimation());
}

QImage PLVBookItemView::getCoverSnapshotImage() const {
    // The book's own image is preferred; the cover as drawn serves when there is no book or its
    // image is null.
    return m_book && !m_book->coverImage.isNull() ? m_book->coverImage : m_cover->snapshot();
}

QRectF PLVBookItemView::getCoverFrameToView(const View* view) const {
    return convertTo(m_cover->frame(), view);
}

} // namespace pelio
