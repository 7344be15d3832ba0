#include "Modules/BookShelfClasses/BookShelfViews/PLVBookShelfMenuPopView.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/StyledText.h"
#include "Shared/Badges/PLVFloatNewMarkView.h"
#include "Shared/Views/PLVPanelView.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

namespace pelio {
namespace {

// The sign-in item's reminder is the shared red mark, above the end of its title and clear of it in either language.
class ShelfMenuDot : public testing::TestWithParam<Language> {};

TEST_P(ShelfMenuDot, SitsInTheItemsCornerAboveTheSignInTitle) {
    setLanguage(GetParam());
    auto* screen = new ViewController;
    ui::show(screen);
    auto* menu = screen->view()->add<PLVBookShelfMenuPopView>(QPointF(screenWidth() - 28, 60), true);
    menu->showPopView();
    ui::settle();

    const Label* title = ui::find<Label>(localized("StringBookShelfPopTipMySignIn"));
    ASSERT_TRUE(title);
    auto* item = dynamic_cast<Button*>(title->superview());
    ASSERT_TRUE(item);
    menu->showSignInRedDot(true);
    menu->showSignInRedDot(true);
    ui::settle();
    PLVFloatNewMarkView* dot = floatNewMarkOf(item);
    ASSERT_TRUE(dot);
    EXPECT_EQ(ui::findAll<PLVFloatNewMarkView>(menu).size(), 1);
    EXPECT_EQ(dot->type(), FloatNewMark::Dot);
    EXPECT_TRUE(ui::isShown(dot));
    EXPECT_EQ(dot->x(), 95);
    EXPECT_EQ(dot->y(), 4);
    // It lies above the title's letters, never over them.
    EXPECT_LE(dot->frame().bottom(),
              title->y() + (title->height() - textSize(title->text(), title->font()).height()) / 2 + 1);
    EXPECT_LE(dot->frame().right(), item->width());
    ui::screenshot(QString("shelf-menu-dot-%1").arg(GetParam() == Language::English ? "en" : "zh"));

    menu->showSignInRedDot(false);
    EXPECT_FALSE(ui::isShown(dot));
    setLanguage(Language::Chinese);
}

// Without the sign-in item the panel is two items high, and its second line closes its foot.
TEST(ShelfMenu, HasTwoLinesWithOrWithoutTheSignInItem) {
    for (const bool offersSignIn : {false, true}) {
        auto* screen = new ViewController;
        ui::show(screen);
        QPointer menu = screen->view()->add<PLVBookShelfMenuPopView>(QPointF(screenWidth() - 28, 60), offersSignIn);
        menu->showPopView();
        ui::settle();

        auto* panel = ui::find<PLVPanelView>(menu);
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->height(), offersSignIn ? 120 : 80);
        EXPECT_EQ(ui::findAll<Button>(panel).size(), offersSignIn ? 3 : 2);
        QList<double> lines;
        for (const View* view : panel->subviews())
            if (typeid(*view) == typeid(View) && view->height() <= 1)
                lines.append(view->y());
        EXPECT_EQ(lines, (QList<double>{39.75, 79.5})) << offersSignIn;

        // A chosen item fades the panel alone; the dimmed screen goes with the menu.
        ui::tap(localized("StringBookShelfPopTipBookStore"));
        test::step(100ms);
        ASSERT_TRUE(ui::isShown(menu));
        EXPECT_LT(panel->alpha(), 1);
        EXPECT_EQ(menu->alpha(), 1);
        ui::settle();
        EXPECT_FALSE(menu && ui::isShown(menu));
    }
}

// It waits hidden until it is shown; then a touch outside the items closes it, once, and says so.
TEST(ShelfMenu, ATouchOutsideTheItemsClosesAShownMenu) {
    auto* screen = new ViewController;
    ui::show(screen);
    QPointer menu = screen->view()->add<PLVBookShelfMenuPopView>(QPointF(screenWidth() - 28, 60), false);
    int closings = 0;
    QObject::connect(menu, &PLVBookShelfMenuPopView::hideFinished, menu, [&] { ++closings; });
    EXPECT_FALSE(ui::isShown(menu));

    menu->showPopView();
    ui::settle();
    ASSERT_TRUE(ui::find<PLVPanelView>(menu)->isShow());
    ui::tapAt({20, screenHeight() - 40});
    ui::tapAt({20, screenHeight() - 40});
    ui::settle();
    EXPECT_FALSE(menu);
    EXPECT_EQ(closings, 1);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, ShelfMenuDot, testing::Values(Language::Chinese, Language::English));

} // namespace
} // namespace pelio
