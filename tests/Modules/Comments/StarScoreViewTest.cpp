#include "Modules/Comments/PLVStarScoreView.h"
#include "Platform/Ui/Pictures.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

namespace pelio {
namespace {

// Stars of a size and gap of the caller's, on a view narrower than the stars a drag lights: every lit star shows,
// within the view and past it, and the finger's lift brings the score back to the row.
TEST(StarScoreView, LightsAsManyStarsAsTheScoreHoldsWhateverTheSizes) {
    auto* stars = new PLVStarScoreView(QRectF(0, 100, 120, 40));
    ui::mainWindow()->addSubview(stars);
    stars->setStarImage(imageWithColor(Qt::blue, {16, 16}));
    stars->setStarImageHighlight(imageWithColor(Qt::red, {16, 16}));
    stars->setStartWidth(16);
    stars->setStartSpace(2);
    stars->setStarNum(4);
    const auto starAt = [](int star) { return QPointF(star * 18 + 8, 120); };

    stars->setCurrentIndex(3);
    ui::settle();
    EXPECT_EQ(ui::colorAt(starAt(2)), QColor(Qt::red));
    EXPECT_EQ(ui::colorAt(starAt(3)), QColor(Qt::blue));

    ui::press(starAt(0));
    ui::moveTo(QPointF(300, 120), 200ms);
    EXPECT_EQ(stars->currentIndex(), 19) << "the finger's x over the star width alone";
    for (int star : {3, 8, 16, 18})
        EXPECT_EQ(ui::colorAt(starAt(star)), QColor(Qt::red)) << star;
    EXPECT_NE(ui::colorAt(starAt(19)), QColor(Qt::red));
    ui::release();
    EXPECT_EQ(stars->currentIndex(), 4);
    EXPECT_EQ(ui::colorAt(starAt(3)), QColor(Qt::red));
    EXPECT_NE(ui::colorAt(starAt(8)), QColor(Qt::red));
}

} // namespace
} // namespace pelio
