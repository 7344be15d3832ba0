#include "Modules/Purchase/View/Cells/PLVBeanCouponSelectCell.h"
#include "Modules/Purchase/View/PLVBeanCouponSelectViewController.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Shared/Base/PLVUIViewController.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

#include <QDateTime>
#include <QTimeZone>

namespace pelio::test {
namespace {

struct ChooserReports : QObject, PLVBeanCouponSelectViewControllerDelegate {
    void beanCouponSelectResult(int result, qint64 selectId) override { reports.append({result, selectId}); }
    QList<std::pair<int, qint64>> reports;
};

QList<BeanCouponPtr> coupons(const QList<qint64>& ids) {
    QList<BeanCouponPtr> list;
    for (const qint64 id : ids) {
        auto coupon = std::make_shared<PLVBeanCouponModel>();
        coupon->beanId = id;
        coupon->beanPrice = 2.5;
        coupon->beanExpiredTime = 1'800'000'000;
        list.append(coupon);
    }
    return list;
}

// The chooser slid up over a screen of its own, with a delegate that writes down what it hears.
struct OpenChooser {
    OpenChooser() {
        ui::show(host);
        chooser->setDelegate({&delegate, &delegate});
    }
    void open(const QList<qint64>& ids, qint64 selected, bool loading = false) {
        chooser->configureWithType(PLVBeanCouponSelectPanel::kTypePurchase, coupons(ids), selected, loading);
        chooser->slideIntoViewController(host, nullptr, true);
        ui::settle();
    }
    template <class Cell>
    Cell* row(int row) const {
        return dynamic_cast<Cell*>(chooser->tableView()->cellAt({0, row}));
    }

    PLVUIViewController* host = new PLVUIViewController;
    PLVBeanCouponSelectViewController* chooser = new PLVBeanCouponSelectViewController;
    ChooserReports delegate;
};

// The panel grows with the coupons from its smallest height to its largest, where the list scrolls; without coupons
// it says there are none and nothing is chosen, whatever id it was given.
TEST(CouponChooser, GrowsWithItsCouponsUpToItsLargestHeight) {
    struct Case {
        int count;
        double panel;
    };
    for (const Case& c : {Case{0, 336}, Case{1, 336}, Case{2, 336}, Case{3, 352}, Case{4, 392}, Case{6, 392}}) {
        SCOPED_TRACE(c.count);
        OpenChooser open;
        QList<qint64> ids;
        for (int i = 0; i < c.count; ++i)
            ids << 10 + i;
        open.open(ids, 5);
        EXPECT_EQ(open.chooser->contentView()->height(), c.panel);
        EXPECT_EQ(open.chooser->contentView()->bottom(), screenHeight());
        EXPECT_EQ(ui::isShown("coupon.list"), c.count > 0);
        EXPECT_EQ(ui::isShown(localized("StringPurchaseNoCoupon")), c.count == 0);
        EXPECT_EQ(open.chooser->dataSelectedID(), c.count == 0 ? CouponId::kNone : 5);
        if (c.count > 0)
            EXPECT_EQ(open.chooser->tableView()->height(), c.panel - 44);
    }
}

// The mark follows the id: -2 marks the no-coupon row, a coupon's id every row of that coupon, any other id none. The
// coupon block has full lines above its first and under its last row and inset lines between.
TEST(CouponChooser, MarksTheChosenRowsAndDrawsTheBlocksLines) {
    const QList<qint64> ids{7, 9, 7};
    struct Case {
        qint64 selected;
        QList<bool> marked; // rows 0 to 3
    };
    for (const Case& c : {Case{CouponId::kDeclined, {true, false, false, false}}, Case{7, {false, true, false, true}},
                          Case{9, {false, false, true, false}}, Case{CouponId::kNone, {false, false, false, false}},
                          Case{42, {false, false, false, false}}}) {
        SCOPED_TRACE(c.selected);
        OpenChooser open;
        open.open(ids, c.selected);
        for (int row = 0; row < 4; ++row) {
            auto* cell = open.row<PLVBeanCouponSelectBaseCell>(row);
            ASSERT_TRUE(cell) << row;
            EXPECT_EQ(!cell->selectionMark()->isHidden(), c.marked[row]) << row;
        }
    }

    OpenChooser open;
    open.open(ids, 9);
    const double width = screenWidth();
    auto* first = open.row<PLVBeanCouponSelectCell>(1);
    auto* middle = open.row<PLVBeanCouponSelectCell>(2);
    auto* last = open.row<PLVBeanCouponSelectCell>(3);
    EXPECT_FALSE(first->topLineView()->isHidden());
    EXPECT_EQ(first->topLineView()->width(), width);
    EXPECT_TRUE(middle->topLineView()->isHidden());
    EXPECT_EQ(middle->bottomLineView()->x(), 15);
    EXPECT_EQ(middle->bottomLineView()->width(), width - 15);
    EXPECT_EQ(last->bottomLineView()->x(), 0);
    EXPECT_EQ(last->bottomLineView()->width(), width);
    EXPECT_EQ(open.row<PLVBeanCouponSelectCell>(2)->selectionMark()->frame(), QRectF(width - 31, 34, 16, 16));

    OpenChooser single;
    single.open({7}, 7);
    auto* only = single.row<PLVBeanCouponSelectCell>(1);
    EXPECT_FALSE(only->topLineView()->isHidden());
    EXPECT_EQ(only->bottomLineView()->x(), 0);
    EXPECT_EQ(only->bottomLineView()->width(), width);
}

// A row tap reports the choice, back reports the current id and a tap beside the panel reports a dismissal; a
// delegate that has gone hears nothing.
TEST(CouponChooser, ReportsTapsBackAndDismissal) {
    OpenChooser open;
    open.open({7, 9}, 7);
    ASSERT_TRUE(ui::tap("coupon.row0"));
    ASSERT_TRUE(ui::tap("coupon.row2"));
    EXPECT_TRUE(open.row<PLVBeanCouponSelectBaseCell>(1)->selectionMark()->isHidden());
    EXPECT_FALSE(open.row<PLVBeanCouponSelectBaseCell>(2)->selectionMark()->isHidden());
    ASSERT_TRUE(ui::tap("panelBack"));
    ui::tapAt({10, 10});
    ui::settle();
    EXPECT_EQ(open.delegate.reports, (QList<std::pair<int, qint64>>{
                                         {kChooserChose, CouponId::kDeclined},
                                         {kChooserChose, 9},
                                         {kChooserChose, 9},
                                         {kChooserClosed, 9},
                                     }));

    OpenChooser orphan;
    {
        ChooserReports gone;
        orphan.chooser->setDelegate({&gone, &gone});
    }
    orphan.open({}, 7, true);
    EXPECT_TRUE(ui::isShown("coupon.loading"));
    EXPECT_TRUE(ui::tap("panelBack")) << "nobody to tell, and nothing breaks";
    EXPECT_EQ(orphan.chooser->dataSelectedID(), CouponId::kNone);
}

// The title bar's shadow fades in once the list is scrolled past 8 points and out once it is back. The first scroll
// step only settles where the list stands.
TEST(CouponChooser, TheTitleShadowFollowsTheList) {
    OpenChooser open;
    open.open({1, 2, 3, 4, 5}, 1);
    const auto shadow = [&] { return open.chooser->contentScollShadow()->alpha(); };
    EXPECT_EQ(shadow(), 0);
    for (const auto& [offset, alpha] : {std::pair{3.0, 0.0}, {20.0, 1.0}, {40.0, 1.0}, {5.0, 0.0}}) {
        open.chooser->tableView()->setContentOffset({0, offset});
        ui::settle();
        EXPECT_EQ(shadow(), alpha) << offset;
    }
}

// By night the panel and its list change colour at once; the rows keep theirs until they are configured again.
TEST(CouponChooser, NightRecoloursThePanelAtOnceAndTheRowsWhenConfiguredAgain) {
    OpenChooser open;
    open.open({7, 9}, 7);
    const QColor day("#f9f9fb");
    const QColor night("#2b2b2b");
    ASSERT_EQ(open.row<PLVBeanCouponSelectCell>(1)->backgroundColor(), day);
    open.chooser->configDisplayMode(true);
    ui::settle();
    EXPECT_EQ(open.chooser->contentView()->backgroundColor(), night);
    EXPECT_EQ(open.chooser->tableView()->backgroundColor(), night);
    EXPECT_EQ(open.row<PLVBeanCouponSelectCell>(1)->backgroundColor(), day);
    open.chooser->configureWithType(PLVBeanCouponSelectPanel::kTypePurchase, coupons({7, 9}), 7, false);
    ui::settle();
    EXPECT_EQ(open.row<PLVBeanCouponSelectCell>(1)->backgroundColor(), night);
}

// The value with one decimal and the unit; the validity on the calendar day of the expiry on this device.
TEST(CouponChooser, ACouponRowSaysItsValueAndItsLastDay) {
    const QDateTime midnight(QDate(2027, 3, 14), QTime(0, 0), QTimeZone::systemTimeZone());
    EXPECT_EQ(PLVBeanCouponSelectCell::expiryText(midnight.toSecsSinceEpoch() - 1), "2027-03-13");
    EXPECT_EQ(PLVBeanCouponSelectCell::expiryText(midnight.toSecsSinceEpoch() + 1), "2027-03-14");

    PLVBeanCouponSelectCell cell(std::make_shared<PLVCouponSelectDisplayMode>());
    const QString unit = localized("StringPurchaseUnitBookBean");
    const QString period = localized("StringPurchaseCouponCellPeriod");
    EXPECT_EQ(cell.unitLabel()->text(), "0 " + unit) << "before it is configured";
    EXPECT_EQ(cell.periodLabel()->text(), period);
    auto coupon = std::make_shared<PLVBeanCouponModel>();
    for (const auto& [price, shown] : {std::pair{2.5, "2.5"}, {10.0, "10.0"}}) {
        coupon->beanPrice = price;
        coupon->beanExpiredTime = midnight.toSecsSinceEpoch() + 1;
        cell.configureWithCouponModel(coupon);
        EXPECT_EQ(cell.unitLabel()->text(), QString(shown) + ' ' + unit);
        EXPECT_EQ(cell.periodLabel()->text(), period + "2027-03-14");
    }
    cell.configureWithCouponModel(nullptr);
    EXPECT_EQ(cell.unitLabel()->text(), "0.0 " + unit);
    EXPECT_EQ(cell.periodLabel()->text(), period);
}

} // namespace
} // namespace pelio::test
