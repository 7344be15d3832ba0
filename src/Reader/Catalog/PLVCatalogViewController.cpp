/*
 * Shows a book's catalogue on a page of its own and opens the reader at the chapter of the row
 * that was tapped. The rows are read from the book by position and m_isOrder, with no copy kept
 * here, so a change of order is a flipped flag and a reload. Entries can be volumes as well as
 * chapters: the title, the level and the reading mark go by the entry itself, while the download
 * state, the lock and the chapter to open go by what chapterOf() returns. viewDidLoad() places the
 * views, and updateView() fills them at each appearance and after each change of order.
 */
#include "Reader/Catalog/PLVCatalogViewController.h"

#include "CommonLibs/Models/PLVBookModel.h"
#include "CommonLibs/Statistics/PLVUserStatisticManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Content/Chapters/ChapterLoader.h"
#include "Content/PLVBookReaderDataManager.h"
#include "Platform/System/Queues.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Pictures.h"
#include "Reader/Catalog/CatalogRow.h"
#include "Shared/Cells/PLVTableViewCommonCell.h"
#include "Shared/Navigator.h"
#include "Shared/Theme/PLVAppThemeManager.h"
#include "Shared/Theme/PLVGlobalParameterDefine.h"
#include "Shared/Toast/PLVToastManager.h"

namespace pelio {
namespace {

constexpr double kBarHeight = 44;
constexpr double kTableTop = 118;
constexpr double kBackIconInset = 11;
constexpr Duration kWithdrawnToastDelay = 500ms;
// By then a reader who stays has the book on the shelf, which the statistics need.
constexpr Duration kStatisticsDelay = 3s;

// A row whose title shrinks under the finger.
class PLVChapterTableViewCell : public PLVTableViewCommonCell {
public:
    PLVChapterTableViewCell() {
        setShouldPop(true);
        setSelectionColor(Qt::transparent);
        contentView()->addSubview(bgView());
        m_titleLabel = bgView()->add<Label>();
        CatalogRow::styleTitle(*m_titleLabel);
        m_titleLabel->setTextColor(themeColor("CommonTitleTextColor1"));
        m_titleLabel->setBackgroundColor(Qt::white);
        // The lock hangs on contentView() and not beside the title in bgView(), so the frame given
        // to the title does not move it.
        m_lockImage = contentView()->add<ImageView>(picture("catalog_day_buy"));
        m_lockImage->setName("catalog.lock");
        m_lockImage->setHidden(true);
    }

    // Cells are reused, so text, colour, frames and the lock's visibility are all set again on
    // each call; a value left out would show the state of an earlier row.
    void showChapter(const QString& title, const QColor& color, int level, bool isLocked) {
        bgView()->setFrame(CatalogRow::titleFrame(width(), level));
        // Follows the line above, as it takes its size from the frame just given to bgView().
        m_titleLabel->setFrame(bgView()->bounds());
        m_titleLabel->setText(title);
        m_titleLabel->setTextColor(color);
        m_lockImage->setFrame(CatalogRow::lockFrame(width()));
        m_lockImage->setHidden(!isLocked);
    }

private:
    Label* m_titleLabel;
    ImageView* m_lockImage;
};

// A volume stands for the first chapter after it.
PLVChapterModel chapterOf(const PLVChapterModel& entry, const PLVBookModel& book) {
    // If the book has no chapter at that index, the volume itself is returned, so callers get an
    // entry either way.
    return entry.isVolume() ? book.getChapterModelByIndex(entry.chapterIndex).value_or(entry) : entry;
}

bool isBeingRead(const PLVChapterModel& entry, const PLVBookModel& book) {
    const ReadingInfoPtr record = PLVBookReaderDataManager::sharedInstance().getBookReadingInfoByBookID(book.bookID);
    // The record's currentChapterIndex is compared as text with the entry's chapterId, so a value
    // of 57 marks the entry whose id is "57". Without a record no row is marked.
    return record && QString::number(record->currentChapterIndex) == entry.chapterId;
}

void reportOpening(const QString& bookID) {
    auto& statistics = PLVUserStatisticManager::sharedInstance();
    const QString userId = PLVUserManager::sharedInstance().userId();
    // The binding is created before its details are asked for, and without details no click is
    // reported.
    statistics.createBookBinding(bookID, userId);
    if (const auto binding = statistics.generatePubBindingExtInfo(bookID, userId))
        reportClick(Stat::Click_Reader_InCatalog, Stat::PageView_Reader, *binding);
}

} // namespace

PLVCatalogViewController::PLVCatalogViewController(BookPtr book) : m_book(std::move(book)) {}

void PLVCatalogViewController::viewDidLoad() {
    PLVUIViewController::viewDidLoad();
    const double width = view()->width();

    m_titleLabel = view()->add<Label>(QRectF(40, kStatusBarHeight, width - 80, kBarHeight), QString(), appFont(20),
                                      Qt::black, Qt::AlignHCenter);
    m_infoLabel = view()->add<Label>(QRectF(15, kNavigationBarHeight, width - 100, kBarHeight), QString(), appFont(14),
                                     themeColor("CommonTitleTextColor2"));
    m_titleLabel->setBackgroundColor(Qt::white);
    m_infoLabel->setBackgroundColor(Qt::white);
    view()
        ->add<View>(QRectF(0, m_infoLabel->bottom(), width, hairline()))
        ->setBackgroundColor(themeColor("NaviBottomLineBGColor"));

    auto* backButton = view()->add<Button>(QRectF(4, 24, kBarHeight, kBarHeight));
    backButton->setName("catalogPage.back");
    backButton->setImage(picture("titlebar_icon_back"));
    // An inset of 11 on each side of the 44 point button leaves 22 points for the picture.
    backButton->setImageInsets({kBackIconInset, kBackIconInset, kBackIconInset, kBackIconInset});
    backButton->onClick([this] { back(); });

    // Has no picture until updateView() chooses the one for the current order.
    m_orderButton = view()->add<Button>(QRectF(width - 45, kNavigationBarHeight, kBarHeight, kBarHeight));
    m_orderButton->setName("catalogPage.order");
    m_orderButton->onClick([this] { changeOrder(); });

    m_table = view()->add<TableView>(view()->bounds().adjusted(0, kTableTop, 0, 0));
    m_table->setName("catalogPage.list");
    m_table->setRowHeight(CatalogRow::kHeight);
    m_table->setSource(this);
    connect(m_table, &TableView::didSelect, this, [this](IndexPath path) { openRow(path.row); });
}

void PLVCatalogViewController::viewWillAppear(bool animated) {
    PLVUIViewController::viewWillAppear(animated);
    updateView();
    // Whether the book can be read is checked when the delay ends, not when the page appears. The
    // notice comes again at each appearance, and the rows stay in place.
    after(kWithdrawnToastDelay, this, [this] {
        if (!m_book->canRead())
            PLVToastManager::showNoticeToastWithName("StringCatalogPageBookWithdrawn", PLVToastMark::Error);
    });
}

void PLVCatalogViewController::updateView() {
    // Any state other than Serializing is shown as finished.
    const bool isSerializing = m_book->bookState == BookState::Serializing;
    const QString state = localized(isSerializing ? "StringBookShelfSerializeBook" : "StringBookShelfFinishBook");
    m_titleLabel->setText(m_book->bookName);
    // The first arg() fills the lowest numbered marker with the state, the second fills the next
    // one with the chapter count.
    m_infoLabel->setText(localized("StringReadPageCatalogStatus").arg(state).arg(m_book->chapterCount()));
    m_orderButton->setImage(picture(m_isOrder ? "catalog_day_order" : "catalog_day_reverse"));
    m_table->reloadData();
}

void PLVCatalogViewController::changeOrder() {
    // Flipped before updateView(), which takes both the button's picture and the order of the rows
    // from it.
    m_isOrder = !m_isOrder;
    m_orderButton->addAnimation("scaleAnim", {.property = Property::Scale,
                                              .from = 0.94,
                                              .to = 1,
                                              .spring = Spring::withFeel({.bounciness = 10, .friction = 10})});
    updateView();
}

int PLVCatalogViewController::rowCount(TableView&, int) {
    return static_cast<int>(m_book->catalogItemCount());
}

TableViewCell* PLVCatalogViewController::cellForRow(TableView& table, IndexPath path) {
    // A row without an entry still gets a cell, built from an empty model; openRow() answers a tap
    // on such a row with an error notice.
    const PLVChapterModel entry =
        m_book->getChapterModelByCatalogIndex(path.row, m_isOrder).value_or(PLVChapterModel());
    const PLVChapterModel chapter = chapterOf(entry, *m_book);
    const bool isDownloaded = ChapterLoader::isStored(chapter, *m_book);

    // Full colour for a stored chapter and half transparent for one that is not; the entry being
    // read overrides both.
    QColor color = isDownloaded ? themeColor("CommonTitleTextColor1") : colorWithHex(0x323232, 0.5);
    if (isBeingRead(entry, *m_book))
        color = themeColor("AppCommonThemeColor");
    // All the conditions must hold together. A paid chapter that is already stored shows no lock,
    // and neither does any chapter of a book that one of the last two checks exempts.
    const bool isLocked =
        chapter.shouldCharge() && !isDownloaded && !m_book->isMiguBook() && !m_book->isMonthlyFreeForCurUser();
    // Chapters stand at level 2 under their volumes. When volumes are hidden there is nothing to
    // stand under, so they move up to level 1.
    const int level = m_book->hideVolumeInCatalog() || entry.isVolume() ? 1 : 2;

    auto* cell = table.dequeue<PLVChapterTableViewCell>();
    cell->showChapter(entry.trimmedName(), color, level, isLocked);
    return cell;
}

void PLVCatalogViewController::openRow(int row) {
    const auto entry = m_book->getChapterModelByCatalogIndex(row, m_isOrder);
    if (!entry)
        return PLVToastManager::showNoticeToastWithName("StringToastLoadingError", PLVToastMark::Error);

    // The chapter id is worked out now, at the tap, so a change of order before the queued call
    // runs cannot lead to another chapter. An id that is not a number becomes 0.
    onMain(this, [this, chapterID = chapterOf(*entry, *m_book).chapterId.toLongLong()] {
        port<Navigator>().showReaderWithBook(m_book, ReaderOrigin::Catalog, {.chapterID = chapterID});
        // The cells are built again because opening a chapter can change which entry is being
        // read.
        m_table->reloadData();
    });
    // Tied to the process and not to this page, and it captures nothing but the book's id, so the
    // report is still made if the page is gone by then. The three seconds count from the tap.
    after(kStatisticsDelay, processOwner(), [bookID = m_book->bookID] { reportOpening(bookID); });
}

} // namespace pelio
