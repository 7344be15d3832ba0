/*
 * Drives the shared table cells and the card carousel with simulated fingers and keys in the main
 * window. Each fixture is its own data source: SharedCells hands the table the one cell a test
 * made and counts selections, while Carousel serves as many cards as its counter says. Resting
 * positions and the pressed scale are read after ui::settle(), once motion has ended.
 */
#include "App/Shared/Cells/PLVCollectionViewLinerLayout.h"
#include "App/Shared/Cells/PLVModalItemTableViewCell.h"
#include "App/Shared/Cells/PLVTableViewCommonCell.h"
#include "Platform/Ui/CollectionView.h"
#include "Platform/Ui/TableView.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

namespace pelio {
namespace {

class SharedCells : public testing::Test, public TableSource {
protected:
    // The table starts 100 points down, so the touches at y = 120 land in its only row. The row is
    // stored first because reloadData can ask for it.
    template <class Kind>
    Kind* show(Kind* cell) {
        auto* table = ui::mainWindow()->add<TableView>(QRectF(0, 100, 375, 400));
        row = cell;
        table->setSource(this);
        table->reloadData();
        QObject::connect(table, &TableView::didSelect, [this] { ++selections; });
        return cell;
    }

    int rowCount(TableView&, int) override { return 1; }
    TableViewCell* cellForRow(TableView&, IndexPath) override { return row; }

    TableViewCell* row = nullptr;
    int selections = 0;
};

TEST_F(SharedCells, ACommonCellShrinksUnderTheFingerAndAlwaysComesBack) {
    auto* cell = show(new PLVTableViewCommonCell);
    cell->contentView()->addSubview(cell->bgView());
    const auto scale = [&] {
        ui::settle();
        return cell->bgView()->shownTransform().scaleX;
    };

    for (const bool pops : {false, true}) {
        cell->setShouldPop(pops);
        ui::press({200, 120});
        EXPECT_DOUBLE_EQ(scale(), pops ? 0.94 : 1);
        ui::release();
        EXPECT_DOUBLE_EQ(scale(), 1);
    }
    // Popping is still on from the last pass. The drag adds no selection: the two counted below
    // come from the loop's taps.
    ui::drag({200, 120}, {200, 220});
    EXPECT_DOUBLE_EQ(scale(), 1);
    EXPECT_EQ(selections, 2);
}

TEST_F(SharedCells, ADisabledAlertRowIsGreyAndIgnoresTaps) {
    auto* cell = show(new PLVModalItemTableViewCell(Qt::gray));
    cell->setTintColor(Qt::blue);

    cell->setIsEnabled(false);
    ui::tapAt({200, 120});
    EXPECT_NE(cell->textLabel()->textColor(), QColor(Qt::blue));
    EXPECT_EQ(selections, 0);

    cell->setIsEnabled(true);
    ui::tapAt({200, 120});
    EXPECT_EQ(cell->textLabel()->textColor(), QColor(Qt::blue));
    EXPECT_EQ(selections, 1);
}

class Carousel : public testing::Test, public CollectionSource {
protected:
    static constexpr double kStep = 252 + 10;

    Carousel() { view->setSource(this); }

    int itemCount(CollectionView&, int) override { return cards; }
    Cell* cellForItem(CollectionView& collection, IndexPath) override { return collection.dequeue<Cell>(); }

    double restingCard() {
        ui::settle();
        return view->contentOffset().x() / kStep;
    }

    int cards = 3;
    CollectionView* view =
        ui::mainWindow()->add<CollectionView>(screenBounds(), std::make_unique<PLVCollectionViewLinerLayout>(252, 390));
};

TEST_F(Carousel, ScalesCardsByTheirDistanceFromTheMiddle) {
    EXPECT_EQ(view->rectForEntry({0, 0}).center(), screenBounds().center());
    EXPECT_DOUBLE_EQ(view->cellAt({0, 0})->transform().scaleX, 1);
    EXPECT_DOUBLE_EQ(view->cellAt({0, 1})->transform().scaleX, 0.7);

    // Half a step away costs half of the 0.3 that a whole step costs: 1 - 0.15 = 0.85.
    view->setContentOffset({kStep / 2, 0});
    EXPECT_DOUBLE_EQ(view->cellAt({0, 0})->transform().scaleX, 0.85);
}

TEST_F(Carousel, ComesToRestOnACardThatExists) {
    // A step is 262 points: 100 is under half of it and falls back to card 0, while 150 is over
    // half and moves on to card 1.
    ui::drag({300, 300}, {200, 300});
    EXPECT_EQ(restingCard(), 0);
    ui::drag({300, 300}, {150, 300});
    EXPECT_EQ(restingCard(), 1);
    // The second flick starts on the last card and has to stay there.
    for (int flick = 0; flick < 2; ++flick) {
        ui::flick({300, 300}, {260, 300});
        EXPECT_EQ(restingCard(), 2);
    }
    ui::pressKey(Qt::Key_Left);
    EXPECT_EQ(restingCard(), 1);

    cards = 0;
    view->reloadData();
    // With no card to rest on, the first offset comes back unchanged.
    EXPECT_EQ(view->layout().targetContentOffset({40, 0}, {500, 0}), QPointF(40, 0));
}

} // namespace
} // namespace pelio
