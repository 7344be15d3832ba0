/*
 * Tests a bar of three tabs: which one is selected, which looks selected, and when the bar reports
 * a change. The fixture records each report as the old tag and the new one, so a test can tell
 * taps by the user from selections made in code. Layout and the small mark on a tab are checked
 * within the button's own coordinates.
 */
#include "Platform/System/Resources.h"
#include "Platform/Ui/Colors.h"
#include "Shared/TabBar/PLVTabbarView.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

namespace pelio {
namespace {

class TabBar : public testing::Test {
protected:
    TabBar() {
        m_bar->setTabItems({item("StringHomeTabBookShelf", "shelf", 0), item("StringHomeTabBookStore", "store", 1),
                            item("StringHomeTabMore", "more", 2)});
        QObject::connect(m_bar, &PLVTabbarView::didSelectItem, [this](const PLVTabbarItem& item) {
            // The selection still names the old tab while the signal is being sent, so a tap from
            // the first tab to the last reads "0>2".
            m_changes << QString("%1>%2").arg(m_bar->selectedItem()->tag).arg(item.tag);
        });
    }

    static PLVTabbarItem item(const QString& titleKey, const QString& icon, int tag) {
        const QString prefix = "tabbar_icon_" + icon;
        return {localized(titleKey), picture(prefix + "_default"), picture(prefix + "_active"), tag};
    }

    QList<int> greenTabs() const {
        QList<int> tags;
        for (const PLVTabbarItem& item : m_bar->tabItems()) {
            // rgb() leaves out the alpha, so a tab counts as green whatever its opacity.
            if (m_bar->buttonWithTag(item.tag)->titleColor().rgb() == kAccentColor.rgb())
                tags << item.tag;
        }
        return tags;
    }

    PLVTabbarView* m_bar = ui::mainWindow()->add<PLVTabbarView>(QRectF(0, 619, 375, 48));
    QStringList m_changes;
};

TEST_F(TabBar, ReportsTapsButNotSelectionsMadeByTheApp) {
    EXPECT_EQ(greenTabs(), QList<int>{0});
    ui::tap(localized("StringHomeTabMore"));
    EXPECT_EQ(m_bar->selectedItem()->tag, 2);
    EXPECT_EQ(greenTabs(), QList<int>{2});

    m_bar->setItemHilightedAndSelectedByTag(1);
    // No tab has the tag 3, so the selection stays at 1. The empty list and the bar's own list
    // that follow must not disturb it either.
    m_bar->setItemHilightedAndSelectedByTag(3);
    m_bar->setTabItems({});
    m_bar->setTabItems(m_bar->tabItems());
    m_bar->enableTabBarButtonClick(false);
    // Lands on the first tab, which spans 0 to 125, while clicks are off.
    ui::tapAt({60, 640});
    EXPECT_EQ(m_bar->selectedItem()->tag, 1);
    EXPECT_EQ(greenTabs(), QList<int>{1});
    EXPECT_EQ(m_changes, QStringList{"0>2"});
}

TEST(TabBarAlone, MovesTheSelectedStyleButNotTheSelectionWithoutAReceiver) {
    auto* bar = ui::mainWindow()->add<PLVTabbarView>(QRectF(0, 619, 375, 48));
    bar->setTabItems({{localized("StringHomeTabBookShelf"), {}, {}, 0}, {localized("StringHomeTabMore"), {}, {}, 1}});
    ui::tap(localized("StringHomeTabMore"));
    EXPECT_EQ(bar->highlighted(), bar->buttonWithTag(1));
    // Nothing is connected to the signal here. The look moves with the tap, but the selection
    // stays behind.
    EXPECT_EQ(bar->selectedItem()->tag, 0);
}

TEST_F(TabBar, SetsEachIconAboveItsTitleAndTheMarkBesideIt) {
    m_bar->setTabWithType(2, FloatNewMark::Dot);
    ui::settle();
    ui::screenshot("tab-bar");

    for (int tag = 0; tag < 3; ++tag) {
        const PLVTabbarButton* button = m_bar->buttonWithTag(tag);
        // Three tabs share 375 points, 125 each, so the middle of a button is at 62.5.
        EXPECT_NEAR(button->imageView()->center().x(), 62.5, 1);
        EXPECT_NEAR(button->titleLabel()->center().x(), 62.5, 1);
        EXPECT_LT(button->imageView()->bottom(), button->titleLabel()->center().y() - 5);
    }

    const View* mark = ui::find("newMark", m_bar->buttonWithTag(2));
    ASSERT_NE(mark, nullptr);
    EXPECT_NEAR(mark->x(), m_bar->buttonWithTag(2)->imageView()->right(), 0.5);
    m_bar->setTabWithType(2, FloatNewMark::None);
    test::pump();
    // The mark is kept and hidden, not deleted, so the pointer found above still holds.
    EXPECT_TRUE(mark->isHidden());
}

} // namespace
} // namespace pelio
