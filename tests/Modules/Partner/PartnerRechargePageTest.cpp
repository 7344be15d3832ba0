/*
 * Asks the recharge controller directly whether a given address may load, then compares its
 * answer, the pay type it has chosen and its finished flag with a table. A small subclass puts the
 * question, and each journey gets a fresh one, so state builds up within a journey but does not
 * pass to the next. Two more tests cover the reader's panel: how it moves with the keyboard, and
 * how the page lays out its own bar. Every test starts the test server and sets a partner token
 * before it builds a page.
 */
#include "CommonLibs/Partner/PLVMiguUtil.h"
#include "CommonLibs/Partner/PartnerRequests.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "Modules/Partner/Recharge/PLVMiguRechargeViewController.h"
#include "Modules/WebPage/PLVBookCoverTitleView.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/View.h"
#include "Platform/Web/WebView.h"
#include "support/TestServer.h"

// What the recharge page does with each address that its pages go to, without loading any.
namespace pelio::test {
namespace {

using PayType = PLVMiguUtil::PayType;

// Every address is asked as a main-frame load with an empty page of origin, so a rule that
// depended on a subframe or on the page before would not show in these tests.
class Filter : public PLVMiguRechargeViewController {
public:
    bool asks(const QString& address) {
        return webViewShouldStartLoad({.url = QUrl(address), .isMainFrame = true, .fromPage = QUrl()});
    }
};

// The pay type and the finished flag are the page's state after this address has been asked, not
// what the address would give by itself. A refused address therefore repeats the pay type of the
// step above it.
struct Step {
    const char* address; // a path on the partner host, or a whole address
    bool loads;
    PayType pay;
    bool finished;
};

TEST(PartnerRechargePage, EachAddressLoadsChoosesAPayTypeOrEndsTheRecharge) {
    TestServer server;
    PLVMiguToken::set("token");
    PLVAppSettings::sharedInstance().setConfigValue("tolvexInstalled", "0");
    const QString root = PLVMiguUtil::miguRootUrl();
    // The ending .invalid is reserved and does not resolve, so this address cannot name a real
    // site.
    const QString foreign = "http://pages.example.invalid";

    // Steps build on each other. In the third journey one page goes from UnicomBill to TelecomBill
    // to None, which only works in that order.
    const struct {
        const char* what;
        QList<Step> steps;
    } journeys[] = {
        {"the phone bill of China Mobile ends at its own result page only",
         {{"/r/p/pay_bj_yd_cmnet?a=1&b=2", true, PayType::MobileBill, false},
          {"/r/a/tpr?orderId=1&cm=K5917243", true, PayType::MobileBill, false},
          {"/r/p/pay_czjg?orderId=1&cm=K5917243", false, PayType::MobileBill, true}}},
        {"a result page needs the order and the channel, on the partner host",
         {{"/r/p/pay_bj_lt?a=1&b=2", true, PayType::UnicomBill, false},
          {"/r/a/tpr?cm=K5917243&x=1", true, PayType::UnicomBill, false},
          {"FOREIGN/r/a/tpr?orderId=1&cm=K5917243&host=HOST/", true, PayType::UnicomBill, false},
          {"/r/a/tpr?orderId=1&cm=K5917243", false, PayType::UnicomBill, true}}},
        {"a later pay page changes the type; the amounts page clears it",
         {{"/r/p/pay_bj_lt?a=1&b=2", true, PayType::UnicomBill, false},
          {"/r/p/pay_bj_dx?a=1&b=2", true, PayType::TelecomBill, false},
          {"/r/p/choosemoney.jsp?vt=3&SESSION", true, PayType::None, false}}},
        {"without the Tolvex program its address is refused",
         {{"/r/a/buyTicketByTolvexPage?a=1&b=2", true, PayType::Tolvex, false},
          {"tolvex://pay?cm=K5917243", false, PayType::Tolvex, false}}},
        {"WeChat finishes at the hand-off, which still goes to WeChat",
         {{"/r/p/WXtransit?a=1&b=2", true, PayType::WeChat, false},
          {"weixin://wap/pay?amount=500", true, PayType::WeChat, true}}},
        {"a transit page that carries the WeChat hand-off finishes and still loads",
         {{"/r/p/WXtransit?a=1&go=weixin://wap/pay", true, PayType::WeChat, true}}},
        {"a WeChat address outside a WeChat payment finishes nothing",
         {{"weixin://wap/pay?amount=500", true, PayType::None, false}}},
        {"error pages and a bare partner page are refused",
         {{"/r/p/pay_bj_lt?a=1&b=2", true, PayType::UnicomBill, false},
          {"/r/p/index.jsp?a=1&b=2", false, PayType::UnicomBill, false},
          {"/r/lv?a=1&b=2", false, PayType::UnicomBill, false},
          {"/r/p/somewhere", false, PayType::UnicomBill, false},
          {"/r/p/somewhere?a=1&b=2", true, PayType::UnicomBill, false},
          // What counts is the partner's root address in the text, wherever it stands, and no "&" at all.
          {"FOREIGN/back?to=ROOT/r/p/x", false, PayType::UnicomBill, false},
          {"FOREIGN/back?to=ROOT/r/p/x&a=1", true, PayType::UnicomBill, false}}},
    };
    const QString session = PLVMiguUtil::staticUserSessionURL("token").value();
    for (const auto& journey : journeys) {
        Filter page;
        for (const Step& step : journey.steps) {
            // The placeholders are filled in before the leading slash is tested. "/r/lv?a=1&b=2"
            // then gets the partner root in front, while addresses that begin with FOREIGN or with
            // a scheme of their own stay whole.
            QString address = QString(step.address).replace("SESSION", session);
            address.replace("FOREIGN", foreign).replace("HOST", PLVMiguUtil::miguHost()).replace("ROOT", root);
            if (address.startsWith(u'/'))
                address.prepend(root);
            // This call is what changes the two values read after it, so it has to come first;
            // read earlier, they would still show the step before.
            EXPECT_EQ(page.asks(address), step.loads) << journey.what << ": " << step.address;
            EXPECT_EQ(page.pay(), step.pay) << journey.what << ": " << step.address;
            EXPECT_EQ(page.rechargeFinished(), step.finished) << journey.what << ": " << step.address;
        }
    }
}

// In the reader's panel the Tolvex page takes details over the keyboard: the panel rises above the keyboard, never
// past the top of the screen, and comes back to where it stood. Other pages and the pushed page stay put.
TEST(PartnerRechargePage, TheReaderPanelRisesAboveTheKeyboardOnlyForTolvex) {
    TestServer server;
    PLVMiguToken::set("token");
    const QString tolvexPage = PLVMiguUtil::miguRootUrl() + "/r/a/buyTicketByTolvexPage?a=1&b=2";
    for (const bool reader : {true, false}) {
        Filter page;
        page.setIsReadMoudle(reader);
        // It is the panel around the page that moves, so the test reads the panel's position and
        // not that of the page's view.
        View panel(QRectF(0, 300, 320, 268));
        panel.addSubview(page.view());
        // The keyboard comes up while no pay type is chosen yet, so even the reader form has to
        // leave the panel at 300.
        page.keyboardHeightChanged(216);
        EXPECT_EQ(panel.y(), 300) << "before a pay page";
        // The answer is dropped here; the call is made to switch the page to the Tolvex pay type.
        page.asks(tolvexPage);
        // The panel's lower edge is at 300 + 268 = 568. A keyboard of 216 leaves 568 - 216 - 268 =
        // 84 for its top; one of 400 would give -100, which is held at 0. A height of 0 brings
        // back 300.
        const struct {
            double keyboard;
            double rested;
        } moves[] = {{216, reader ? 84.0 : 300.0}, {400, reader ? 0.0 : 300.0}, {0, 300}};
        for (const auto& move : moves) {
            page.keyboardHeightChanged(move.keyboard);
            EXPECT_EQ(panel.y(), move.rested) << "reader " << reader << ", keyboard " << move.keyboard;
        }
        // Locals end in reverse order, so the panel goes before the page. Taking the view out
        // first lets the panel end without it.
        page.view()->removeFromSuperview();
    }
}

// In the reader's panel the page's own bar, where it is shown, is a plain bar of 44 points from the top of the page,
// with the page beneath it.
TEST(PartnerRechargePage, TheReaderFormLaysItsOwnBarOutFromTheTop) {
    TestServer server;
    PLVMiguToken::set("token");
    Filter page;
    page.setIsReadMoudle(true);
    page.view()->setFrame(QRectF(0, 0, 320, 400));
    // Mode and frame are set before the layout is asked for, because the numbers below follow from
    // both: 400 - 44 leaves 356 for the web view.
    page.matchReadModuleTitleHeight();
    PLVBookCoverTitleView* title = page.commonTitleView();
    ASSERT_TRUE(title);
    EXPECT_FALSE(title->isHidden()) << "only the panel that hosts the page hides it";
    EXPECT_EQ(title->y(), 0);
    EXPECT_EQ(title->height(), 44);
    EXPECT_EQ(title->backButton()->y(), 0);
    EXPECT_EQ(title->titleLabel()->y(), 0);
    // The line starts half a point above the bar's lower edge, 44 - 0.5.
    EXPECT_EQ(title->lineView()->y(), 43.5);
    EXPECT_EQ(page.webView()->frame(), QRectF(0, 44, 320, 356));
}

} // namespace
} // namespace pelio::test
