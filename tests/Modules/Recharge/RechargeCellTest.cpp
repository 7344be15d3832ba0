/*
 * Shows one recharge tile on a screen, fills it with products under day and night modes, then
 * presses and releases it. The mode and the product are handed over separately, and the tile keeps
 * what it shows until it is given something new to draw. Layout and animation are checked after
 * the driver has settled, except where a state in mid-animation is the point.
 */
#include "Modules/Recharge/PLVRechargeCell.h"
#include "Modules/Recharge/PLVRechargeDisplayMode.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/ViewController.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

namespace pelio::test {
namespace {

// Price and bean count are fixed, so the cases differ just in the discount mark's text and the
// extra message.
PelioPayProductModel product(const QString& discount, const QString& extra) {
    return PelioPayProductModel::initWithDict(
        {{"price", 30}, {"rechargeCount", "3000书豆"}, {"rechargeDisCount", discount}, {"extraPriceMessage", extra}});
}

// One tile on a screen, as the grid places it: made first, sized afterwards.
struct TileScreen {
    TileScreen() {
        auto* screen = new ViewController;
        ui::show(screen);
        tile = screen->view()->add<PLVRechargeCell>();
        // The tile exists before it has its size, so its contents must be placed again once the
        // frame is set.
        tile->setFrame(15, 100, 145, 80);
        ui::settle();
    }
    PLVRechargeCell* tile;
};

TEST(RechargeTile, TextsMarkAndColoursFollowTheProductAndTheMode) {
    struct Case {
        QString discount;
        QString extra;
        bool night;
        bool markShown;
    };
    const QList<Case> cases{
        {"", "", false, false},
        {"加赠", "送300书券", false, true},
        {"加赠", "", true, true},
    };
    TileScreen screen;
    PLVRechargeCell* tile = screen.tile;
    // One tile serves the three cases in turn, as a reused grid cell would. The first has no mark
    // and the next two do, so the mark must come back after being hidden.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.discount.toStdString() + c.extra.toStdString());
        PLVRechargeDisplayMode mode;
        mode.setNight(c.night);
        tile->setDisplayMode(mode);
        tile->setDataForCell(product(c.discount, c.extra));
        ui::settle();

        EXPECT_EQ(tile->discountMark()->isHidden(), !c.markShown);
        EXPECT_EQ(tile->discountMarkLabel()->isHidden(), !c.markShown);
        EXPECT_EQ(tile->priceLabel()->text(), "30 " + localized("StringRechargePageYuan"));
        // With an empty extra message the text is still "3000书豆 " with its blank at the end.
        EXPECT_EQ(tile->beansLabel()->text(), "3000书豆 " + c.extra) << "the beans end with one blank";
        EXPECT_EQ(tile->backgroundColor(), mode.getColor("cellBackgroundColor", 1));
        EXPECT_EQ(pictureName(tile->discountMark()->image()),
                  c.night ? "recharge_icon_discount_night" : "recharge_icon_discount");
        // The price and the beans are centred in the sized tile, whichever texts it had before.
        EXPECT_NEAR(tile->priceLabel()->center().x(), 72.5, 1);
        // 72.5 is half of the tile's width of 145.
        EXPECT_NEAR(tile->beansLabel()->center().x(), 72.5, 1);
        EXPECT_LE(tile->beansLabel()->width(), 145);
    }
    ui::screenshot("recharge-tile-night");

    // Keeping another product changes nothing on screen until the tile is filled with it.
    tile->setRechargeItem(std::nullopt);
    // The stored product is gone, so the tile now answers that the mark is to be hidden, yet the
    // mark's view is untouched.
    EXPECT_TRUE(tile->hideDiscountMark());
    EXPECT_FALSE(tile->discountMark()->isHidden());

    // A table without the mark's picture keeps the one shown.
    PLVRechargeDisplayMode bare;
    bare.displayDictionaryDay.remove("discountMarkImage");
    tile->setDisplayMode(bare);
    // The last case ran at night, and the name stays the night one although the new mode is a day
    // mode.
    EXPECT_EQ(pictureName(tile->discountMark()->image()), "recharge_icon_discount_night");
}

TEST(RechargeTile, APressShrinksThePriceNotTheMarkAndTheReleaseSpringsBack) {
    TileScreen screen;
    PLVRechargeCell* tile = screen.tile;
    tile->setDisplayMode(PLVRechargeDisplayMode());
    tile->setDataForCell(product("加赠", ""));
    const QPointF center = tile->frame().center();

    ui::press(center);
    ui::settle();
    EXPECT_NEAR(tile->animationView()->transform().scaleX, 0.94, 0.001);
    // The mark lies outside the scaled view's effect, so its own scale must stay exactly 1.
    EXPECT_EQ(tile->discountMark()->transform().scaleX, 1);
    ui::release();
    // 50 ms is early enough to catch the spring still running; settling first would end it and the
    // check for the animation would fail.
    step(50ms);
    EXPECT_TRUE(tile->animationView()->hasAnimation(PLVRechargeCell::kAnimationKey)) << "it springs back";
    ui::settle();
    EXPECT_NEAR(tile->animationView()->transform().scaleX, 1, 0.001);
}

} // namespace
} // namespace pelio::test
