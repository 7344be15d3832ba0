#include "Platform/Ui/Button.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/ImageView.h"
#include "Shared/Prefer/PLVPreferView.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

namespace pelio {
namespace {

using test::step;

class PreferTile : public testing::Test, protected PLVPreferViewDelegate {
protected:
    void preferViewClicked(PLVPreferView& tile) override { heard << tile.isSelected(); }

    PLVPreferView* makeTile(double scale) {
        ui::mainWindow()->setBackgroundColor(colorWithHex(0x2f3a3a)); // the page is dark
        auto* tile = ui::mainWindow()->add<PLVPreferView>(
            scale, QVariantMap{{"imageName", "prebook_prefer_fantasy_1"}, {"name", "Fantasy"}, {"cid", "51"}});
        tile->setCenter({187.5, 300});
        tile->setDelegate(this);
        return tile;
    }

    bool showsGreenRing(const PLVPreferView& tile) {
        const View* ring = tile.maskHideView();
        return ring && ring->superview() && ring->borderWidth() == 4 &&
               ring->borderColor() == colorWithHexString(u"#00c98d");
    }

    QList<bool> heard;
};

TEST_F(PreferTile, ChoosingRingsItGreenAndLettingGoTakesTheRingAway) {
    PLVPreferView* tile = makeTile(1.03);
    EXPECT_EQ(tile->frame().size(), QSizeF(103, 103));
    EXPECT_EQ(tile->cornerRadius(), 51.5);
    EXPECT_EQ(tile->collumId(), "51");

    ui::tap(tile);
    EXPECT_TRUE(heard.isEmpty()); // the choice lands when the dip is over
    step(80ms);
    EXPECT_EQ(heard, QList{true});
    // The swell eases out: half its time in, the tile is well past half its way from 0.94 to 1.2.
    step(80ms);
    EXPECT_GT(tile->shownTransform().scaleX, 0.94 + 0.26 * 0.5 + 0.02);
    step(120ms);
    // The ring that the flood leaves lies above the ripple, which fades beneath it.
    const QList<View*>& parts = tile->subviews();
    const auto ripple =
        std::find_if(parts.begin(), parts.end(), [](View* part) { return dynamic_cast<ImageView*>(part) != nullptr; });
    ASSERT_NE(ripple, parts.end());
    EXPECT_GT(parts.indexOf(tile->maskHideView()), ripple - parts.begin());
    step(400ms);
    EXPECT_TRUE(showsGreenRing(*tile));
    EXPECT_EQ(tile->contentButton()->controlState(), ControlState::Selected);
    ui::screenshot("prefer-tile-chosen");

    ui::tap(tile);
    step(80ms);
    EXPECT_EQ(heard, (QList{true, false}));
    step(300ms);
    EXPECT_EQ(tile->maskHideView(), nullptr);
    EXPECT_EQ(tile->contentButton()->controlState(), ControlState::Normal);

    // The next choice floods it green again.
    ui::tap(tile);
    step(700ms);
    EXPECT_TRUE(showsGreenRing(*tile));
}

TEST_F(PreferTile, TapsDuringItsAnimationsRestartThem) {
    PLVPreferView* tile = makeTile(1);
    ui::tapAt({187.5, 300});
    step(40ms);
    ui::tapAt({187.5, 300}); // the flag has not changed yet, so this chooses once more
    step(700ms);
    EXPECT_EQ(heard, (QList{true, true}));
    EXPECT_TRUE(showsGreenRing(*tile));
}

TEST_F(PreferTile, ALightChoiceTellsNobodyButTheNextTapLetsGo) {
    PLVPreferView* tile = makeTile(0.95);
    tile->setIsSelected(true);
    tile->lightSelectAnimation();
    step(200ms);
    EXPECT_TRUE(heard.isEmpty());
    EXPECT_TRUE(showsGreenRing(*tile));

    ui::tap(tile);
    step(400ms);
    EXPECT_EQ(heard, QList{false});
    EXPECT_EQ(tile->maskHideView(), nullptr);
}

} // namespace
} // namespace pelio
