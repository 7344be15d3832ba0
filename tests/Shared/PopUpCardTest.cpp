#include "Platform/System/LifeCycle.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Screen.h"
#include "Shared/Pop/PLVBeanShowBaseController.h"
#include "Shared/Pop/PLVPopSpringButton.h"
#include "Shared/Pop/StartViewController.h"
#include "support/AppRootScreen.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

namespace pelio::test {
namespace {

QList<View*> stars() {
    return ui::findAll([](View* view) { return view->objectName() == "coupon.star"; });
}

QString rows(const PLVBeanShowBaseController& card) {
    return QString("white %1-%2 first %3 second %4 goto %5 cancel %6")
        .arg(card.whiteBackView()->y())
        .arg(card.whiteBackView()->bottom())
        .arg(card.firstLineLabel()->y())
        .arg(card.secondLineLabel()->y())
        .arg(card.gotoButton()->y())
        .arg(card.cancelButton()->y());
}

TEST(PopUpCard, LaysOutItsNoticesWithAndWithoutHead) {
    AppRootScreen root;
    PLVBeanShowBaseController card;
    card.beanNumbers = 3;
    card.beanSum = 150;
    card.initController(false);

    // The grab notice: "价值" and the highlighted sum read as one centred line.
    EXPECT_EQ(card.firstLineLabel()->text(), "恭喜您，获赠3张代金券");
    EXPECT_EQ(card.secondLineLabel()->text(), "价值");
    EXPECT_EQ(card.secondLineSumLabel()->text(), "150书豆");
    EXPECT_DOUBLE_EQ(card.secondLineSumLabel()->x(), card.secondLineLabel()->right());
    // The card's green is a shade of its own, by day and by night.
    const auto greens = [](const PLVBeanShowBaseController& shown) {
        return QStringList{shown.secondLineSumLabel()->textColor().name(), shown.grabButton()->backgroundColor().name(),
                           shown.cancelButton()->titleColor().name()};
    };
    EXPECT_EQ(greens(card), QStringList(3, "#00c98c"));
    PLVBeanShowBaseController night;
    night.initController(true);
    EXPECT_EQ(greens(night), QStringList(3, "#197e60"));
    card.changeStateToSuccess();
    EXPECT_EQ(card.firstLineLabel()->text(), "领取成功!");
    EXPECT_EQ(card.secondLineSumLabel()->text(), "150书豆");
    EXPECT_EQ(card.cancelButton()->title(), "关闭");
    EXPECT_FALSE(card.gotoButton()->isHidden());
    EXPECT_TRUE(card.grabButton()->isHidden());

    card.refreshUIGivenAll();
    EXPECT_EQ(card.iconImageView()->bottom(), 245);
    EXPECT_EQ(rows(card), "white 95-420 first 261 second 283 goto 321 cancel 366");
    EXPECT_EQ(card.firstLineLabel()->text(), "恭喜获得价值150书豆");
    EXPECT_TRUE(card.secondLineSumLabel()->isHidden());
    card.refreshUINoImageAll();
    EXPECT_EQ(rows(card), "white 145-315 first 161 second 183 goto 221 cancel 266");
}

TEST(PopUpCard, DropsInWithStarsAndFallsAwayOnItsButtons) {
    AppRootScreen root;
    PLVBeanShowBaseController card;
    card.beanSum = 88;
    card.initController(false);
    card.refreshUIGivenAll();
    int cancelled = 0;
    card.pressCancelPtr = [&] {
        ++cancelled;
        card.hide();
    };
    EXPECT_FALSE(card.isShow());

    card.animateDropDownShowNotice();
    ui::settle();
    ASSERT_TRUE(card.isShow());
    // It rests 20 points above the middle, ringed by the stars.
    EXPECT_EQ(card.allBackView()->screenFrame().center().y(), screenHeight() / 2 - 20);
    EXPECT_EQ(stars().size(), StartViewController::kStarCount);
    for (const View* star : stars())
        EXPECT_TRUE(star->isDescendantOf(card.maskView()));
    step(600ms);
    ui::screenshot("popup-card");

    ASSERT_TRUE(ui::tap("popup.cancel"));
    ui::settle();
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(card.isShow());
    EXPECT_FALSE(ui::find("popup.blur"));
    EXPECT_FALSE(ui::find("popup.dim"));

    // Without stars the show adds none, but coming back to the app builds them all the same.
    card.openStar = false;
    card.refreshUIGivenAll();
    card.animateDropDownShowNotice();
    ui::settle();
    EXPECT_TRUE(card.isShow());
    EXPECT_TRUE(stars().isEmpty());
    LifeCycle::kDidBecomeActive.post();
    EXPECT_EQ(stars().size(), StartViewController::kStarCount);
    LifeCycle::kDidBecomeActive.post();
    EXPECT_EQ(stars().size(), StartViewController::kStarCount);

    // Without stars the card stays pinned at its top-left corner, and falls and turns from there.
    const QPointF corner = card.allBackView()->frame().topLeft();
    EXPECT_EQ(card.allBackView()->anchorPoint(), QPointF(0, 0));
    card.hide();
    EXPECT_EQ(card.allBackView()->position(), QPointF(corner.x(), screenHeight() + card.allBackView()->height() / 2));
    ui::settle();

    // The show in timed steps goes over the key window, above every screen, and comes to the same rest.
    card.openStar = true;
    card.animateDropDownShowNoticeEffectCAAnimation();
    EXPECT_EQ(card.allBackView()->superview(), Screen::sharedInstance().keyWindow());
    step(600ms);
    EXPECT_EQ(card.allBackView()->screenFrame().center().y(), screenHeight() / 2 - 20);
    EXPECT_EQ(stars().size(), StartViewController::kStarCount);
}

// The owner may drop the card as soon as it asks it to hide: the fall still plays, and then the card is gone.
TEST(PopUpCard, ACardDroppedDuringItsFallGoesWithIt) {
    AppRootScreen root;
    auto* card = new PLVBeanShowBaseController;
    card->initController(false);
    card->animateDropDownShowNotice();
    ui::settle();
    QPointer<View> shown = card->allBackView();
    ASSERT_TRUE(card->isShow());
    card->hide();
    delete card;
    EXPECT_TRUE(shown && shown->superview()) << "the fall plays on";
    step(300ms);
    ui::settle();
    EXPECT_FALSE(shown);
    EXPECT_FALSE(ui::find("popup.blur"));
}

TEST(StarSparkle, ScattersItsStarsFromTheRectanglesCorner) {
    View host({0, 0, 400, 600});
    const StartViewController sparkle;
    sparkle.addStarAndShow(&host, {0, 0, 0, 0});
    sparkle.addStarAndShow(nullptr, {0, 0, 10, 10});
    EXPECT_TRUE(host.subviews().isEmpty());

    sparkle.addStarAndShow(&host, {100, 200, 1, 1});
    ASSERT_EQ(host.subviews().size(), StartViewController::kStarCount);
    EXPECT_FALSE(sparkle.isViewLoaded()) << "its own view is never needed";
    EXPECT_EQ(host.subviews().first()->origin(), QPointF(124, 170));
    EXPECT_EQ(host.subviews().last()->origin(), QPointF(80, 450));
    // Unseen until they twinkle.
    EXPECT_EQ(host.subviews().first()->transform().scaleX, 0);
    for (const View* star : host.subviews())
        EXPECT_TRUE(star->hasAnimation("ScaleStar"));
}

} // namespace
} // namespace pelio::test
