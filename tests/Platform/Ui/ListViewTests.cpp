/*
 * Checks the table and the collection view: layout, scrolling, selection, and the reuse of cells.
 * Each fixture is the test and the data source in one, so a test changes a member such as counts
 * or books first and then tells the view, which asks back for numbers, sizes and cells. Cells are
 * found by the text their source gave them, which ties what is on screen to the entry it stands
 * for.
 */
#include "Platform/Ui/CollectionView.h"
#include "Platform/Ui/Switch.h"
#include "Platform/Ui/TableView.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

namespace pelio {
namespace {

class Table : public testing::Test, public TableSource {
protected:
    // Sets the counts before the source, as the view asks for them through it. Selections are
    // reported as "+section.row" and deselections with a minus.
    void show(TableStyle style, const QList<int>& rows) {
        counts = rows;
        table = ui::mainWindow()->add<TableView>(QRectF(0, 20, 375, 647), style);
        table->setSource(this);
        QObject::connect(table, &TableView::didSelect, [this](IndexPath path) { reports << "+" + name(path); });
        QObject::connect(table, &TableView::didDeselect, [this](IndexPath path) { reports << "-" + name(path); });
    }

    static QString name(IndexPath path) { return QString("%1.%2").arg(path.section).arg(path.row); }

    int sectionCount(TableView&) override { return static_cast<int>(counts.size()); }
    int rowCount(TableView&, int section) override { return counts[section]; }
    TableViewCell* cellForRow(TableView& view, IndexPath path) override {
        // When a test has set keptCell, it serves row 0 and is never asked of the view's store;
        // the other rows take a used cell where there is one.
        auto* cell = keptCell && path.row == 0 ? keptCell : view.dequeue<TableViewCell>();
        cell->textLabel()->setText(name(path));
        cellsMade.insert(cell);
        return cell;
    }
    View* headerView(TableView&, int section) override {
        return new Label({}, QString("header %1").arg(section), systemFont(13), Qt::gray);
    }
    QString footerTitle(TableView&, int section) override { return section == 0 ? note : QString(); }

    TableView* table = nullptr;
    TableViewCell* keptCell = nullptr;
    QList<int> counts;
    QString note;
    // A set, so a cell that is used again counts once and the size is the number of different
    // cells.
    QSet<Cell*> cellsMade;
    QStringList reports;
};

TEST_F(Table, ServesTenThousandRowsWithAScreenfulOfCells) {
    show(TableStyle::Plain, {10000});
    table->scrollToEntry({0, 5000}, ListView::ScrollPosition::Middle);
    ASSERT_TRUE(ui::isShown("0.5000"));
    EXPECT_NEAR(ui::find("0.5000")->screenFrame().center().y(), table->center().y(), 0.5);

    ui::flick({200, 600}, {200, 300});
    ui::settle();
    ui::pressKey(Qt::Key_End);
    ui::tap("0.9999");
    EXPECT_EQ(reports, QStringList{"+0.9999"});
    // Rows of 44 in a height of 647 come to 14.7, so at most 16 can be partly in sight at once.
    // Far jumps, a flick and the End key together may need just one cell more.
    EXPECT_LE(cellsMade.size(), 17);

    // The table stands at its far end when the rows shrink to 3, so reloading must also bring the
    // offset back for row 0 to be in sight.
    counts = {3};
    table->reloadData();
    EXPECT_TRUE(ui::isShown("0.0"));
    EXPECT_EQ(ui::findAll<TableViewCell>().size(), 3);
}

TEST_F(Table, SelectsByTapButNotByDragOrThroughAControl) {
    show(TableStyle::Plain, {100});
    auto* toggle = new Switch;
    static_cast<TableViewCell*>(table->cellAt({0, 3}))->setAccessoryView(toggle);

    ui::tap(toggle);
    ui::tap("0.1");
    ui::tap("0.1");
    ui::tap("0.2");
    ui::drag({200, 300}, {300, 300});
    EXPECT_TRUE(toggle->isOn());
    // The switch takes its tap for itself and the sideways drag selects nothing. A second tap on
    // the selected row reports it again without a deselection; only choosing another row deselects
    // it, and that is reported first.
    EXPECT_EQ(reports.join(' '), "+0.1 +0.1 -0.1 +0.2");

    // The selection stays with the row, not with the cell.
    table->setContentOffset({0, 2000});
    EXPECT_TRUE(std::ranges::none_of(table->visibleCells(), &Cell::isSelected));
    table->scrollToTop(false);
    EXPECT_TRUE(table->cellAt({0, 2})->isSelected());
}

TEST_F(Table, KeepsASectionsHeaderInSightUntilTheNextPushesItOut) {
    show(TableStyle::Plain, {10, 30});
    table->setSectionHeaderHeight(30);
    table->setContentOffset({0, 200});
    ASSERT_TRUE(ui::waitForView("header 0"));
    const View* header = ui::find("header 0");
    // The table starts at y = 20 in the window, so this is its upper edge.
    EXPECT_EQ(header->screenFrame().top(), 20);

    // Section 0 is 30 + 10 * 44 = 470 high, so the next header stands 10 below the table's top and
    // the first one is pushed up until just 10 of its 30 are left in sight.
    table->setContentOffset({0, 460});
    EXPECT_EQ(header->screenFrame().bottom(), ui::find("header 1")->screenFrame().top());
}

TEST_F(Table, StacksGroupsBetweenItsHeaderAndFooter) {
    // Long enough to wrap, so the footer's height has to be measured from its text for the next
    // header to stay clear of it.
    note = QString("打开后，已在书架上的书会在连接无线网络时自动下载。").repeated(2);
    show(TableStyle::Grouped, {3, 0, 1});
    table->setTableHeaderView(new View({0, 0, 0, 100}));
    table->setTableFooterView(new View({0, 0, 0, 40}));

    // The table's header takes 100, the space above the group 18 and row 0 another 44, which puts
    // row 1 at 162.
    EXPECT_EQ(table->rectForEntry({0, 1}), QRectF(0, 100 + 18 + 44, 375, 44));
    // Section 1 has no rows but still gets its header.
    EXPECT_LE(ui::find(note)->screenFrame().bottom(), ui::find("header 1")->screenFrame().top());
    EXPECT_EQ(table->tableFooterView()->y(), table->rectForEntry({2, 0}).bottom() + 18);
    EXPECT_EQ(table->contentSize().height(), table->tableFooterView()->bottom());

    auto* cell = static_cast<TableViewCell*>(table->cellAt({0, 0}));
    cell->imageView()->setImage(iconPicture("gear", 22, Qt::gray));
    cell->detailTextLabel()->setText("12.5 MB");
    cell->setAccessory(TableViewCell::Accessory::DisclosureIndicator);
    static_cast<TableViewCell*>(table->cellAt({0, 1}))->setAccessoryView(new Switch);
    ui::tap("2.0");
    ui::screenshot("table-grouped");
}

TEST_F(Table, LeavesACellThatItsSourceKeepsAlive) {
    QObject keeper;
    // Set before show(), so that the very first row 0 already uses it.
    const QPointer<TableViewCell> kept = keptCell = new TableViewCell;
    kept->setParent(&keeper);
    show(TableStyle::Plain, {100});
    table->scrollToEntry({0, 99}, ListView::ScrollPosition::Bottom);
    test::pump();
    // The row is far out of sight by now. The cell has a parent of its own, so the table may let
    // go of it but not delete it, and must be able to show it again below.
    ASSERT_TRUE(kept);

    ui::pressKey(Qt::Key_Home);
    ui::tap(kept);
    EXPECT_EQ(reports, QStringList{"+0.0"});
}

// The label sits directly in the cell, so a test that finds a title gets to its cell through
// superview().
struct BookCell : Cell {
    Label* title = add<Label>(QRectF(0, 0, 88, 20));
};

// A banner above a grid of three columns.
class Collection : public testing::Test, public CollectionSource {
protected:
    Collection() {
        for (int number = 0; number < 32; ++number)
            books << QString("book %1").arg(number);
        // Three columns of 88 and the side insets of 15 leave 81 of the 375, so each of the two
        // gaps is 40.5 and the columns start at 15, 143.5 and 272.
        const FlowSpacing spacing{.inset = {15, 20, 15, 0}, .line = 15, .item = (375 - 30 - 3 * 88) / 2.0};
        grid = ui::mainWindow()->add<CollectionView>(screenBounds(),
                                                     std::make_unique<FlowLayout>(QSizeF(88, 150), spacing));
        grid->setSource(this);
    }

    int sectionCount(CollectionView&) override { return 2; }
    int itemCount(CollectionView&, int section) override { return section == 0 ? 1 : static_cast<int>(books.size()); }
    // Only the banner has a size of its own; no value means the layout's 88 by 150. The spacing
    // below works the same way and sets the banner flush with the edges.
    std::optional<QSizeF> itemSize(CollectionView&, IndexPath path) override {
        return path.section == 0 ? std::optional(QSizeF(375, bannerHeight)) : std::nullopt;
    }
    std::optional<FlowSpacing> sectionSpacing(CollectionView&, int section) override {
        return section == 0 ? std::optional(FlowSpacing{}) : std::nullopt;
    }
    Cell* cellForItem(CollectionView& view, IndexPath path) override {
        bannersMade += path.section == 0 ? 1 : 0;
        // Two names keep the banner and the books in separate stores, so neither is handed a cell
        // of the other kind.
        auto* cell = view.dequeueAs<BookCell>(path.section == 0 ? "banner" : "book");
        cell->title->setText(path.section == 0 ? "banner" : books[path.row]);
        return cell;
    }

    // Compares screen and data from both sides: no cell is left over beside the visible ones, each
    // shows its own book, and each is drawn where the layout puts it. The last holds only when no
    // cell is still moving, so let animations end first.
    void expectCellsToMatchTheBooks() {
        EXPECT_EQ(ui::findAll<BookCell>().size(), grid->visibleCells().size());
        for (const BookCell* cell : ui::findAll<BookCell>()) {
            const IndexPath path = grid->indexPathOf(cell).value();
            EXPECT_EQ(cell->title->text(), path.section == 0 ? "banner" : books[path.row]);
            EXPECT_EQ(cell->shownFrame(), grid->rectForEntry(path));
        }
    }

    QStringList books;
    double bannerHeight = 70;
    int bannersMade = 0;
    CollectionView* grid;
};

TEST_F(Collection, FlowsIntoColumnsThatAShortLastLineKeeps) {
    EXPECT_EQ(grid->rectForEntry({0, 0}), QRectF(0, 0, 375, 70));
    EXPECT_EQ(grid->rectForEntry({1, 2}), QRectF(272, 90, 88, 150));
    EXPECT_EQ(grid->rectForEntry({1, 31}), QRectF(143.5, 90 + 10 * 165, 88, 150));
    EXPECT_EQ(grid->contentSize(), QSizeF(375, 90 + 10 * 165 + 150));
    EXPECT_EQ(grid->indexPathAt({150, 300}), (IndexPath{1, 4}));
    EXPECT_FALSE(grid->indexPathAt({120, 300}));
}

TEST_F(Collection, TogglesItemsWhenSeveralMayBeSelected) {
    grid->setAllowsMultipleSelection(true);
    // The second tap on "book 4" takes it out of the selection again.
    for (const char* title : {"book 4", "book 1", "book 2", "book 4"})
        ui::tap(title);
    EXPECT_EQ(grid->selectedPaths(), (QList<IndexPath>{{1, 1}, {1, 2}}));
}

TEST_F(Collection, ClosesUpAfterADeletionEvenOneThatDoesNotAddUp) {
    ASSERT_TRUE(ui::isShown("book 3"));
    const View* survivor = ui::find("book 3");
    int completions = 0;

    // Removes from the back, so that the first removal doesn't shift the second index.
    books.removeAt(2);
    books.removeAt(0);
    // The paths are those from before the deletion, out of order and with one given twice; it must
    // count once. "book 3" thereby moves from item 3 to item 1.
    grid->deleteItems({{1, 2}, {1, 0}, {1, 2}}, grid, [&] { ++completions; });
    test::step(100ms);
    // On its way up from 255 to 90, so the cell must still be below its new place. It is the same
    // cell that moves, not a new one.
    EXPECT_GT(survivor->superview()->shownFrame().y(), grid->rectForEntry({1, 1}).y());
    EXPECT_EQ(completions, 0);
    test::step(300ms);
    EXPECT_EQ(ui::find("book 3"), survivor);
    expectCellsToMatchTheBooks();

    grid->setContentOffset(grid->maximumOffset());
    // The source drops to two books while a single deletion is told. The view must go by the
    // source's count: the banner and two books make 3 cells, and the offset can't stay at the old
    // end.
    books = books.first(2);
    grid->deleteItems({{1, 5}}, grid, [&] { ++completions; });
    test::step(400ms);
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(grid->visibleCells().size(), 3);
    expectCellsToMatchTheBooks();
}

// A section made again at a new size, or none, moves the other cells without making them again: an animation that
// one of them runs goes on.
TEST_F(Collection, ReloadsASectionAloneAtItsNewSize) {
    View* book = ui::find("book 3")->superview();
    book->addAnimation("glow", {.property = Property::Alpha, .from = 1, .to = 0.5, .duration = 10s});
    // With a height of 0 the banner isn't even asked for, so the count of banners made stays as it
    // was, and the books begin at the inset of 20.
    for (const double height : {40.0, 0.0}) {
        SCOPED_TRACE(height);
        const int made = bannersMade;
        bannerHeight = height;
        grid->reloadSections({0});
        EXPECT_EQ(bannersMade, made + (height > 0 ? 1 : 0));
        EXPECT_EQ(ui::isShown("banner"), height > 0);
        EXPECT_EQ(grid->rectForEntry({1, 0}).y(), height + 20);
        EXPECT_EQ(ui::find("book 3")->superview(), book);
        EXPECT_TRUE(book->hasAnimation("glow"));
        expectCellsToMatchTheBooks();
    }
}

} // namespace
} // namespace pelio
