#include "Handlers/OperationManager/PLVNoticeView.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Label.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

namespace pelio::test {
namespace {

constexpr double kOutsideText = 41 + 46; // the speaker's side and the close button

PLVNoticeModel notice(const QString& content) {
    PLVNoticeModel model;
    model.ID = "n";
    model.position = "2";
    model.content = content;
    return model;
}

double widthOf(const QString& text) {
    PLVNoticeView probe({0, 0, 2000, PLVNoticeView::kHeight});
    probe.setNoramlNotice(notice(text));
    return probe.noticeLabel->width();
}

double shownX(const PLVNoticeView& bar) {
    return bar.noticeLabel->shownFrame().x();
}

TEST(NoticeBar, ScrollsOnlyATextWiderThanItsWindow) {
    const QString text = "本周新书限时免费";
    const double textWidth = widthOf(text);
    for (const auto& [extra, scrolls] : {std::pair{0.0, false}, {-1.0, true}}) {
        PLVNoticeView bar({0, 0, textWidth + kOutsideText + extra, PLVNoticeView::kHeight});
        bar.setNoramlNotice(notice(text));
        EXPECT_EQ(bar.isScrolling(), scrolls) << extra;
    }
}

TEST(NoticeBar, StandsThenRunsOutAtFiftyPointsASecondInOneLoop) {
    ui::mainWindow();
    const QString text = QString("很长的公告").repeated(12);
    auto* bar = new PLVNoticeView({0, 0, 375, PLVNoticeView::kHeight});
    ui::mainWindow()->addSubview(bar);
    bar->setNoramlNotice(notice(text));
    const double width = bar->noticeLabel->width();
    const Duration pass = fromSeconds(width / PLVNoticeView::kScrollSpeed);

    step(900ms);
    EXPECT_EQ(shownX(*bar), 0);
    step(100ms + pass / 2);
    EXPECT_NEAR(shownX(*bar), -width / 2, 2);

    // Shown again mid-pass, the bar starts over in the same loop: the text stands a second, then runs the whole way
    // without being pulled back by a second loop.
    bar->setNoramlNotice(notice(text));
    step(900ms);
    EXPECT_EQ(shownX(*bar), 0);
    step(200ms);
    double last = shownX(*bar);
    for (Duration run = 0ms; run < pass - 200ms; run += 100ms) {
        step(100ms);
        EXPECT_LT(shownX(*bar), last);
        last = shownX(*bar);
    }
    // Back at the start it stands for two seconds.
    step(300ms);
    EXPECT_EQ(shownX(*bar), 0);
    step(1800ms);
    EXPECT_EQ(shownX(*bar), 0);
    step(400ms);
    EXPECT_LT(shownX(*bar), 0);

    // Closing stops it before the host hears of it.
    bool wasScrollingAtClose = true;
    bar->setCloseNoticeBlock([&] { wasScrollingAtClose = bar->isScrolling(); });
    ASSERT_TRUE(ui::tap("notice.close"));
    EXPECT_FALSE(wasScrollingAtClose);
    step(5s);
    EXPECT_EQ(shownX(*bar), 0);
    bar->discard();
}

TEST(NoticeBar, ShowsItsTextOnOneLineAndAFixedTextWithoutClose) {
    PLVNoticeView bar({0, 0, 375, PLVNoticeView::kHeight});
    bar.setNoramlNotice(notice("上新\r\n好书"));
    EXPECT_EQ(bar.noticeLabel->text(), "上新 好书");
    bar.setNoramlNotice(notice("上新\n好书"));
    EXPECT_EQ(bar.noticeLabel->text(), "上新\n好书");
    bar.setNoramlNotice(notice(""));
    EXPECT_EQ(bar.noticeLabel->text(), "上新\n好书");

    // The fixed look takes the close button's place once, however often it is set.
    const double window = bar.noticeLabel->superview()->width();
    bar.configViewWithStaticText("第三方支付升级中", "#70a7e3");
    bar.configViewWithStaticText("第三方支付升级中", "#70a7e3");
    EXPECT_EQ(bar.noticeLabel->superview()->width(), window + 46);
    EXPECT_TRUE(bar.closeButton->isHidden());
    EXPECT_TRUE(bar.backgroundMaskView->isHidden());
    EXPECT_FALSE(bar.normalNotice());
    EXPECT_EQ(bar.backgroundColor(), QColor("#70a7e3"));

    // A fixed text longer than the bar stays inside it.
    PLVNoticeView narrow({0, 0, 320, PLVNoticeView::kHeight});
    narrow.configViewWithStaticText("Beans may take a moment to arrive in your account: refresh the balance",
                                    "#70a7e3");
    EXPECT_LE(narrow.noticeLabel->right(), narrow.noticeLabel->superview()->width() - 10);
    EXPECT_LE(narrow.noticeLabel->superview()->right(), narrow.width());
    EXPECT_FALSE(narrow.isScrolling());
}

TEST(NoticeBar, TakesTheRechargeLookForItsOwnBar) {
    for (const auto& [position, recharge] : {std::pair{"5", true}, {"2,5", true}, {"2", false}, {"", false}}) {
        PLVNoticeView bar({0, 0, 375, PLVNoticeView::kHeight});
        PLVNoticeModel model = notice("充值送书豆");
        model.position = position;
        bar.configView(model);
        EXPECT_EQ(bar.closeButton->isHidden(), recharge) << position;
        EXPECT_EQ(bar.backgroundColor() == QColor("#ffb488"), recharge) << position;
    }
}

} // namespace
} // namespace pelio::test
