#include "Platform/Ui/CollectionView.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/StyledText.h"
#include "Platform/Ui/TableView.h"
#include "Shared/Badges/PLVFloatNewMarkView.h"
#include "Shared/Cells/PLVCollectionViewLinerLayout.h"
#include "Shared/Cells/PLVModalItemTableViewCell.h"
#include "Shared/Cells/PLVSettingsTableViewCommonCell.h"
#include "Shared/Cells/PLVTableViewCommonCell.h"
#include "Shared/Pop/PLVPopSpringButton.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

namespace pelio {
namespace {

class SharedCells : public testing::Test, public TableSource {
protected:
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
        EXPECT_NEAR(scale(), pops ? 0.94 : 1, 1e-6);
        ui::release();
        EXPECT_DOUBLE_EQ(scale(), 1);
    }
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

    view->setContentOffset({kStep / 2, 0});
    EXPECT_DOUBLE_EQ(view->cellAt({0, 0})->transform().scaleX, 0.85);
}

TEST_F(Carousel, ComesToRestOnACardThatExists) {
    ui::drag({300, 300}, {200, 300});
    EXPECT_EQ(restingCard(), 0);
    ui::drag({300, 300}, {150, 300});
    EXPECT_EQ(restingCard(), 1);
    for (int flick = 0; flick < 2; ++flick) {
        ui::flick({300, 300}, {260, 300});
        EXPECT_EQ(restingCard(), 2);
    }
    ui::pressKey(Qt::Key_Left);
    EXPECT_EQ(restingCard(), 1);

    cards = 0;
    view->reloadData();
    EXPECT_EQ(view->layout().targetContentOffset({40, 0}, {500, 0}), QPointF(40, 0));
}

TEST_F(SharedCells, ASettingsCellShowsWhatItsTypeAsksFor) {
    using Cell = PLVSettingsTableViewCommonCell;
    const QVariantMap elements{
        {Cell::kTitleKey, "标题"}, {Cell::kIconKey, "more_cell_icon_setting"}, {Cell::kValueKey, "2 MB"}};
    struct Case {
        int type;
        double titleLeft;
        bool hasIcon;
        bool hasValue;
        bool hasRecharge;
    };
    for (const Case& c :
         {Case{0, 52, true, false, false}, Case{1, 15, false, true, false}, Case{2, 15, false, false, false},
          Case{5, 52, true, false, true}, Case{6, 52, true, false, false}, Case{7, 52, true, true, false}}) {
        SCOPED_TRACE(c.type);
        auto* cell = new Cell;
        cell->setElements(elements, static_cast<SettingsCellType>(c.type));
        const auto inCell = [cell](View* view) { return view->isDescendantOf(cell); };
        EXPECT_EQ(cell->titleLabel()->text(), "标题");
        EXPECT_EQ(cell->titleLabel()->x(), c.titleLeft);
        EXPECT_EQ(inCell(cell->cacheImageView()), c.hasIcon);
        EXPECT_EQ(inCell(cell->cacheLabel()), c.hasValue);
        EXPECT_EQ(inCell(cell->rechargeButton()), c.hasRecharge);
        // The wallet's title row has no arrow and does not shrink.
        EXPECT_EQ(cell->accessoryView() == nullptr, c.hasRecharge);
        EXPECT_EQ(cell->shouldPop(), !c.hasRecharge);
        delete cell;
    }
}

TEST_F(SharedCells, TheRechargeButtonAsksOnceAndTheNewMarkFollowsTheTitle) {
    using Cell = PLVSettingsTableViewCommonCell;
    auto* cell = show(new Cell);
    cell->setElements({{Cell::kTitleKey, "我的钱包"}}, SettingsCellType::WalletTitleToo);
    int asked = 0;
    QObject observer;
    kRechargeAction.observe(&observer, [&] { ++asked; });
    ui::tap(cell->rechargeButton());
    EXPECT_EQ(asked, 1);

    cell->setShowNewGuide(true);
    const double titleWidth = std::ceil(textSize("我的钱包", appFont(16)).width());
    EXPECT_EQ(floatNewMarkOf(cell)->origin(), QPointF(52 + titleWidth + 2, 8));
    cell->setShowNewGuide(false);
    EXPECT_TRUE(floatNewMarkOf(cell)->isHidden());
}

} // namespace
} // namespace pelio
