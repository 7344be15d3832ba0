#include "Handlers/OperationManager/PLVOperationShowController.h"
#include "Platform/Ui/Label.h"
#include "Shared/Pop/PLVPopSpringButton.h"
#include "support/AppRootScreen.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

namespace pelio::test {
namespace {

TEST(OperationNoticeCard, GrowsWithItsContentUpToSeventeenLines) {
    AppRootScreen root;
    PLVOperationShowController card;
    card.initController(false);
    QStringList pressed;

    const auto show = [&](const QString& content, const QString& tag) {
        card.showNotice(
            {}, "标题", content, "去看看", "取消", [&, tag] { pressed << "go " + tag; },
            [&, tag] { pressed << "cancel " + tag; });
        ui::settle();
        return card.whiteBackView()->height();
    };
    const double oneLine = show("一行", "a");
    // The screen behind a notice is only dimmed: no blur, no tint of its own.
    const QColor behind = ui::screenshot("operations-notice-short").pixelColor(6, 300);
    EXPECT_EQ(behind.name(), QColor(255 * 0.7, 255 * 0.7, 255 * 0.7).name()) << "white under the 30% dimming";
    const double lineHeight = card.secondLineLabel()->height();
    const double base = 170; // the panel without head
    EXPECT_LT(oneLine, base);
    EXPECT_EQ(card.gotoButton()->y(), card.secondLineLabel()->bottom() + 18);
    EXPECT_EQ(card.cancelButton()->y(), card.gotoButton()->bottom() + 5);
    EXPECT_EQ(card.secondLineLabel()->width(), 230);
    EXPECT_EQ(card.gotoButton()->title(), "去看看");
    card.hide();
    ui::settle();

    const double tall = show(QString("很长的一段运营活动说明。").repeated(40), "b");
    EXPECT_NEAR(card.secondLineLabel()->height() / lineHeight, 17, 0.5);
    EXPECT_EQ(tall - oneLine, card.secondLineLabel()->height() - lineHeight); // the card grows with its text
    EXPECT_TRUE(ui::isReachable(card.cancelButton()));
    ui::screenshot("operations-notice-long");

    // The second notice's actions replace the first's, and a one-line notice shrinks the card again.
    ASSERT_TRUE(ui::tap("popup.cancel"));
    card.hide();
    ui::settle();
    EXPECT_EQ(show("一行", "c"), oneLine);
    ASSERT_TRUE(ui::tap("popup.goto"));
    EXPECT_EQ(pressed, (QStringList{"cancel b", "go c"}));
}

} // namespace
} // namespace pelio::test
