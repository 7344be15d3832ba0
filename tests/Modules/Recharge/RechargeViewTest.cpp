/*
 * Covers the recharge grid, the channel list and the models parsed for that list. Two small
 * screens own the views, act as their delegates and record what they are asked, so a test taps a
 * view and then reads the record. The grid is given its products, whereas the list asks its owner
 * for the channels. Display modes carry the colours, and the device profile steers sizes, so a
 * profile has to be set before the view that depends on it is made.
 */
#include "Modules/Payment/PLVRechargeMethodModel.h"
#include "Modules/Recharge/PLVRechargeCell.h"
#include "Modules/Recharge/PLVRechargeNoticeView.h"
#include "Modules/Recharge/PLVRechargeView.h"
#include "Modules/Recharge/Pages/PLVRechargeMethodView.h"
#include "Platform/Services/Analytics.h"
#include "Platform/System/Device.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/ViewController.h"
#include "support/TestServer.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

#include <QJsonArray>

#include <algorithm>

namespace pelio::test {
namespace {

// The price text also builds the product id and the bean count: "12" gives "com.pelio.beans.12"
// and "1200书豆". Different prices therefore give different ids, which the analytics checks rely on.
PelioPayProductModel product(const QString& price, const QString& discount = {}) {
    return PelioPayProductModel::initWithDict({{"price", price},
                                               {"productId", "com.pelio.beans." + price},
                                               {"rechargeCount", price + "00书豆"},
                                               {"rechargeDisCount", discount}});
}

// A screen that holds the grid and hears it.
class GridScreen : public ViewController, public PLVRechargeViewDelegate {
public:
    GridScreen(bool showNotice, QList<PelioPayProductModel> products)
        : m_showNotice(showNotice), m_products(std::move(products)) {}

    void viewDidLoad() override {
        ViewController::viewDidLoad();
        view()->setBackgroundColor(Qt::white);
        grid = view()->add<PLVRechargeView>(view()->bounds(), PLVRechargeDisplayMode(), false, m_showNotice);
        grid->setRechargeViewDelegate(this, this);
        grid->setDataForRechargeItems(m_products, PLVRechargeChannel::WechatPay);
    }
    // Noting the price is enough to identify the product, as the prices within a test differ.
    void recharge(const PelioPayProductModel& item) override { asked << item.price; }
    void rechargeRule() override { ++rules; }

    // Null until viewDidLoad has run, so it is read after the screen has been shown.
    PLVRechargeView* grid = nullptr;
    QStringList asked;
    int rules = 0;

private:
    bool m_showNotice;
    QList<PelioPayProductModel> m_products;
};

TEST(RechargeGrid, FiveProductsOnASmallScreenMakeThreeRowsWithABlankPlace) {
    Device::setProfile({.screenSize = {320, 568}});
    // Two tiles of 145 with a gap of 0.5 make the width of 290.5. Three rows of 80 with two such
    // gaps make 241. With no rows there must be no gap either, or the height would come out as
    // -0.5.
    const PLVRechargeView::Geometry geometry = PLVRechargeView::geometry(320);
    EXPECT_EQ(geometry.tileWidth, 145);
    EXPECT_EQ(geometry.tileHeight, 80);
    EXPECT_EQ(geometry.gridWidth, 290.5);
    EXPECT_EQ(geometry.gridHeight(3), 241);
    EXPECT_EQ(geometry.gridHeight(0), 0) << "an empty list has no height";

    auto* screen =
        new GridScreen(false, {product("6"), product("12"), product("30", "送300"), product("68"), product("128")});
    ui::show(screen);
    ui::settle();
    PLVRechargeView& grid = *screen->grid;
    // Five products in two columns need three rows, which leaves the sixth place without a
    // product.
    EXPECT_EQ(grid.totalRows(), 3);
    EXPECT_EQ(grid.collectionView()->frame(), QRectF(15, 15, 290.5, 241));
    EXPECT_EQ(ui::find("recharge.tile.1")->frame(), QRectF(145.5, 0, 145, 80));
    // Tile 4 opens the third row, below two rows of 80.5 each, hence 161.
    EXPECT_EQ(ui::find("recharge.tile.4")->frame(), QRectF(0, 161, 145, 80));
    View* blank = ui::find("recharge.tile.blank");
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->frame(), QRectF(145.5, 161, 145, 80));
    EXPECT_EQ(blank->backgroundColor(), QColor("#ffffff"));
    EXPECT_TRUE(grid.ruleLabel());
    EXPECT_FALSE(grid.noticeView()) << "without the small print the rule line stands under the grid";
    ui::screenshot("recharge-grid-small");

    // The blank place must not ask for a product. Both taps come before the check, so a stray
    // request from the first would show up next to "30".
    ui::tap(blank);
    ui::tap("recharge.tile.2");
    EXPECT_EQ(screen->asked, QStringList{"30"});
    ui::tap("recharge.rule");
    EXPECT_EQ(screen->rules, 1);

    // At night the hairlines, the rule line and the blank place take the night table.
    PLVRechargeDisplayMode night;
    night.setNight(true);
    grid.setDisplayMode(night);
    ui::settle();
    // The half-point gaps between the tiles let this background through, and that is what draws
    // the hairlines.
    EXPECT_EQ(grid.collectionView()->backgroundColor(), QColor("#444444"));
    EXPECT_EQ(grid.ruleLabel()->backgroundColor(), QColor("#262626"));
    EXPECT_EQ(ui::find("recharge.tile.blank")->backgroundColor(), QColor("#323232"));

    screen->grid->setDataForRechargeItems({}, PLVRechargeChannel::WechatPay);
    EXPECT_EQ(grid.collectionView()->height(), 0);
    // The rule line follows the grid when it shrinks to nothing and keeps its distance of 15.
    EXPECT_EQ(grid.ruleLabel()->y(), grid.collectionView()->bottom() + 15);
}

// A tap counts the product, and its place only among the first six of a known channel; the owner is asked either way.
TEST(RechargeGrid, ATapCountsTheProductAndOnlyTheFirstSixPlacesOfAKnownChannel) {
    TestServer server;
    Analytics::start(server.url("/sandbox/analytics"), "key", "channel", "1");
    // Waits for pending requests, returns them as "id:label" and empties the server's record, so
    // each call yields just what happened since the one before. Sorting makes the result
    // independent of the order in which the requests arrive.
    const auto events = [&] {
        settle();
        QStringList ids;
        for (const auto& request : server.received("/sandbox/analytics")) {
            const QJsonObject call = QJsonDocument::fromJson(request.body).object();
            ids << call["id"].toString() + ":" + call["label"].toString();
        }
        server.clearReceived();
        ids.sort();
        return ids;
    };
    QList<PelioPayProductModel> seven;
    for (const char* price : {"6", "12", "30", "68", "128", "198", "328"})
        seven << product(price);
    auto* screen = new GridScreen(false, seven);
    ui::show(screen);
    ui::settle();
    // Discards what starting and showing the screen may have sent, so that the first case sees its
    // own tap alone.
    events();

    struct Case {
        PLVRechargeChannel channel;
        int row;
        QStringList events;
    };
    // The product is counted under 70001 with its id as label, and the place under a second id
    // with an empty label. Rows count from 0: row 5 is the sixth place and is still counted, row 6
    // is not. The Other channel gives no place event even for row 0.
    for (const Case& c : {Case{PLVRechargeChannel::WechatPay, 1, {"70001:com.pelio.beans.12", "70032:"}},
                          Case{PLVRechargeChannel::AppStore, 5, {"70001:com.pelio.beans.198", "70025:"}},
                          Case{PLVRechargeChannel::Tolvex, 0, {"70001:com.pelio.beans.6", "70050:"}},
                          Case{PLVRechargeChannel::WechatPay, 6, {"70001:com.pelio.beans.328"}},
                          Case{PLVRechargeChannel::Other, 0, {"70001:com.pelio.beans.6"}}}) {
        // The channel is changed on the grid already shown, so the event ids must follow the
        // latest data.
        screen->grid->setDataForRechargeItems(seven, c.channel);
        ui::settle();
        screen->asked.clear();
        ASSERT_TRUE(ui::tap(QStringLiteral("recharge.tile.%1").arg(c.row))) << c.row;
        EXPECT_EQ(screen->asked, QStringList{seven[c.row].price}) << c.row;
        EXPECT_EQ(events(), c.events) << c.row;
    }
}

// A press that turns into a scroll takes the tile straight back to its size; a tap lets it spring past it.
TEST(RechargeGrid, AScrollThatTakesThePressBackDoesNotSpring) {
    // More tiles than the screen holds, so that the grid scrolls.
    Device::setProfile({.screenSize = {320, 568}});
    QList<PelioPayProductModel> products;
    for (int n = 1; n <= 16; ++n)
        products << product(QString::number(n * 6));
    auto* screen = new GridScreen(false, products);
    ui::show(screen);
    ui::settle();
    auto* tile = dynamic_cast<PLVRechargeCell*>(ui::find("recharge.tile.0"));
    ASSERT_TRUE(tile);
    // Samples the scale as drawn over 60 steps of 10 ms and returns its peak. The spring
    // overshoots in mid-animation, so looking at the settled value alone would miss it.
    const auto largestScaleUntilSettled = [&] {
        double largest = 0;
        for (int n = 0; n < 60; ++n) {
            step(10ms);
            largest = std::max(largest, tile->animationView()->shownTransform().scaleX);
        }
        return largest;
    };
    const QPointF center = tile->screenFrame().center();
    ui::press(center);
    ui::settle();
    ASSERT_NEAR(tile->animationView()->transform().scaleX, 0.94, 0.001);
    // The finger moves up by 80 points and stays down. The peak is taken before the release, so it
    // belongs to the scroll taking the touch and not to the finger lifting.
    ui::moveTo(center - QPointF(0, 80), 200ms);
    EXPECT_LE(largestScaleUntilSettled(), 1.0001) << "the scroll took the touch: no spring";
    EXPECT_NEAR(tile->animationView()->shownTransform().scaleX, 1, 0.001);
    ui::release();
    ui::settle();
    // A press that became a scroll must not ask the owner for a product.
    EXPECT_TRUE(screen->asked.isEmpty());
    // The second press uses the same screen point, so the grid has to be scrolled back for the
    // first tile to lie under it again.
    screen->grid->setContentOffset({0, 0});
    ui::settle();

    ui::press(center);
    ui::settle();
    ui::release();
    // The limit lies above the 1.0001 allowed while scrolling, so the two outcomes cannot be
    // mistaken for each other.
    EXPECT_GT(largestScaleUntilSettled(), 1.001) << "a release springs past the size";
    ui::settle();
    EXPECT_NEAR(tile->animationView()->transform().scaleX, 1, 0.001);
}

TEST(RechargeGrid, TheSmallPrintFollowsTheGridAndGrowsWhenNarrow) {
    auto* screen = new GridScreen(true, {product("6"), product("12")});
    ui::show(screen);
    ui::settle();
    PLVRechargeView& grid = *screen->grid;
    // With the small print on, the notice view takes the place of the rule line: one exists and
    // the other does not.
    ASSERT_TRUE(grid.noticeView());
    EXPECT_FALSE(grid.ruleLabel());
    EXPECT_FALSE(grid.noticeTextView());
    EXPECT_EQ(grid.noticeView()->y(), grid.collectionView()->bottom());
    const auto* last = dynamic_cast<Label*>(grid.noticeView()->subviews().last());
    ASSERT_TRUE(last);
    // The block's height comes from its content, ending 32 below its last label.
    EXPECT_EQ(grid.noticeView()->height(), last->bottom() + 32);

    // A narrower block wraps into more lines and grows.
    PLVRechargeNoticeView narrow(QRectF(0, 0, 200, 100), PLVRechargeMethodDisplayMode());
    // The height of 100 given to the constructor is not kept, since the text decides it.
    EXPECT_GT(narrow.height(), grid.noticeView()->height());
    PLVRechargeMethodDisplayMode night;
    night.setNight(true);
    narrow.configDisplayMode(night);
    EXPECT_EQ(narrow.backgroundColor(), QColor("#262626"));
    ui::screenshot("recharge-grid-notice");
}

// A screen that owns a channel list and hears it, with the channels it was given.
class ChannelScreen : public ViewController, public PLVRechargeMethodViewDelegate {
public:
    // In the initialiser the name outside the parentheses is the member and the one inside is the
    // parameter, which is moved from. Code added to the body would see the emptied parameter
    // unless it writes this->channels.
    ChannelScreen(QList<PLVRechargeMethodItemModel> channels, bool showMigu, bool showNotice)
        : channels(std::move(channels)), m_showMigu(showMigu), m_showNotice(showNotice) {}

    void viewDidLoad() override {
        ViewController::viewDidLoad();
        list = view()->add<PLVRechargeMethodView>(view()->bounds(), PLVRechargeMethodDisplayMode(), m_showMigu,
                                                  m_showNotice, this, this);
    }
    // Hands out the current list, so a test can change the channels member and reload to see the
    // effect.
    QList<PLVRechargeMethodItemModel> rechargeMethods() override { return channels; }
    // Row numbers and "migu" go into one list, which keeps the order of taps across both kinds of
    // row.
    void didSelectRechargeMethodAtRow(int row) override { taps << QString::number(row); }
    void didSelectMiguRecharge() override { taps << "migu"; }

    QList<PLVRechargeMethodItemModel> channels;
    PLVRechargeMethodView* list = nullptr;
    QStringList taps;

private:
    bool m_showMigu;
    bool m_showNotice;
};

// The order matters: row 0 is mode 6, row 1 is mode 4 and row 2 is mode 1. The tests address rows
// by these positions.
QList<PLVRechargeMethodItemModel> offeredChannels() {
    QList<PLVRechargeMethodItemModel> channels;
    for (const char* id : {"6", "4", "1"})
        channels << PLVRechargeMethodItemModel::initWithDict(QJsonObject{{"name", QString("c") + id}, {"modeId", id}});
    return channels;
}

TEST(RechargeChannelList, SectionsFollowTheChannelsThePartnerEntryAndTheSmallPrint) {
    struct Case {
        int channels;
        bool showMigu;
        bool showNotice;
        int sections;
        QList<double> headerHeights; // of each section
        QList<double> footerHeights;
    };
    // Channels form one section if there are any, and the partner entry forms another if it is
    // shown. Three channels with the partner make two sections; no channels and no partner make
    // none, and then the loop over sections does not run.
    const QList<Case> cases{
        {0, false, true, 0, {}, {}},
        {0, true, true, 1, {55}, {40}},
        {3, true, true, 2, {55, 55}, {0, 40}},
        {3, false, false, 1, {35}, {0}},
    };
    for (const Case& c : cases) {
        const QString name =
            QString("%1 channels, partner %2, notice %3").arg(c.channels).arg(c.showMigu).arg(c.showNotice);
        auto* screen = new ChannelScreen(offeredChannels().mid(0, c.channels), c.showMigu, c.showNotice);
        ui::show(screen);
        ui::settle();
        PLVRechargeMethodView& list = *screen->list;
        ASSERT_EQ(list.numberOfSections(), c.sections) << name.toStdString();
        for (int section = 0; section < c.sections; ++section) {
            EXPECT_EQ(list.rectForEntry({section, 0}).height(), 48) << name.toStdString();
            // The channels' section comes first when it exists, so section 0 has a row for each
            // channel. Otherwise section 0 is the partner's, with its single row.
            EXPECT_EQ(list.numberOfRows(section), c.channels > 0 && section == 0 ? c.channels : 1);
        }
        // The small print does not depend on the sections: in the first case it is there although
        // the list is empty.
        EXPECT_EQ(list.noticeView() != nullptr, c.showNotice) << name.toStdString();
        // The heading above the channels needs both a channel to head and the small print switched
        // on.
        EXPECT_EQ(ui::isShown(localized("StringRechargeShudouText")), c.channels > 0 && c.showNotice);
        EXPECT_EQ(ui::isShown(localized("StringRechargeShuquanText")), c.showMigu) << name.toStdString();
        if (c.showMigu) {
            // The partner row comes last and never shows a gift.
            auto* partner = ui::find("recharge.method.migu");
            ASSERT_TRUE(partner) << name.toStdString();
            EXPECT_EQ(ui::find<Label>("recharge.method.title", partner)->text(), localized("StringMiguRechargeTitle"));
            EXPECT_TRUE(ui::find<Label>("recharge.method.gift", partner)->text().isEmpty());
            ui::tap(partner);
        }
        if (c.channels > 0) {
            // The shipped lists give every channel a gift; without the small print none is shown.
            const QString gift = ui::find<Label>("recharge.method.gift", ui::find("recharge.method.2"))->text();
            EXPECT_EQ(gift.isEmpty(), !c.showNotice) << name.toStdString();
            ui::tap("recharge.method.2");
        }
        // The partner row is tapped before the channel row, so "migu" has to come first.
        QStringList expected;
        if (c.showMigu)
            expected << "migu";
        if (c.channels > 0)
            expected << "2";
        EXPECT_EQ(screen->taps, expected) << name.toStdString();
        // The three values go into the name, as in 311 for three channels with partner and small
        // print, so each case gets its own picture.
        ui::screenshot(QString("recharge-channel-list-%1%2%3").arg(c.channels).arg(c.showMigu).arg(c.showNotice));
    }
}

// The header text runs the list's width from its margin; a tablet of system 9 or later keeps its gift text 30 points
// further from the arrow than a phone, and an older tablet does not.
TEST(RechargeChannelList, TheHeaderSpansTheListAndATabletNarrowsTheGift) {
    auto* screen = new ChannelScreen(offeredChannels(), true, true);
    ui::show(screen);
    ui::settle();
    auto* header = ui::find<Label>(localized("StringRechargeShudouText"));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->frame(), QRectF(15, 35, screen->list->viewWidth(), 12));

    struct Case {
        QString model;
        QString system;
        double inset;
    };
    // The tablet's inset is 135 + 30 = 165. Version "10.3" has to be compared by number: compared
    // as text it would sort before "9" and the tablet would get the phone's 135.
    for (const Case& c : {Case{"iPhone", "10.0", 135}, Case{"iPad", "9.0", 165}, Case{"iPad Air", "10.3", 165},
                          Case{"iPad", "8.4", 135}}) {
        // Copies the current profile and changes two fields, so the screen size and with it
        // screenWidth() stay the same from case to case.
        DeviceProfile device = Device::profile();
        device.model = c.model;
        device.systemVersion = c.system;
        Device::setProfile(device);
        // A new row is made after the profile is set, so that its frame is laid out for that
        // device.
        PLVRechargeMethodCell row;
        EXPECT_EQ(row.discountLabel()->frame(), QRectF(100, 0, screenWidth() - c.inset, 48))
            << c.model.toStdString() << " " << c.system.toStdString();
    }
}

TEST(RechargeChannelList, ChannelsAreAskedAnewAtEachReloadAndNightRecoloursEverything) {
    auto* screen = new ChannelScreen(offeredChannels(), true, true);
    ui::show(screen);
    ui::settle();
    PLVRechargeMethodView& list = *screen->list;
    EXPECT_EQ(list.numberOfRechargeMethod(), 3);

    // The owner drops a channel: the next reload lists two, and a row that showed a gift shows none for a channel
    // without one.
    screen->channels = {screen->channels[0], PLVRechargeMethodItemModel()};
    list.reloadData();
    ui::settle();
    EXPECT_EQ(list.numberOfRechargeMethod(), 2);
    EXPECT_EQ(list.numberOfRows(0), 2);
    EXPECT_TRUE(ui::find<Label>("recharge.method.gift", ui::find("recharge.method.1"))->text().isEmpty());

    PLVRechargeMethodDisplayMode night;
    night.setNight(true);
    list.setDisplayMode(night);
    ui::settle();
    EXPECT_EQ(list.backgroundColor(), QColor("#262626"));
    // The row is looked up after the mode change has settled, so the check meets the cell that is
    // on screen then.
    auto* row = dynamic_cast<PLVRechargeMethodCell*>(ui::find("recharge.method.0"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->backgroundColor(), QColor("#333333"));
    EXPECT_EQ(row->titleLabel()->textColor(), QColor("#b2b2b2"));
    EXPECT_EQ(row->discountLabel()->textColor(), QColor("#d85672"));
    EXPECT_EQ(list.noticeView()->backgroundColor(), QColor("#262626"));
    // Read from the colour table itself and not from a view.
    EXPECT_EQ(night.getColor("promptLinkTextColor", 1), QColor("#499fff"));
    ui::screenshot("recharge-channel-list-night");
}

TEST(RechargeMethods, TheReplyGivesTheOfferedChannelsInOrder) {
    const auto parse = [](const char* json) {
        return PLVRechargeMethodModel::initWithDict(QJsonDocument::fromJson(json).object());
    };
    // The status is accepted as a text as well as a number. An empty payModes array gives a list
    // that is present but empty, unlike the failed replies below, which give none.
    const PLVRechargeMethodModel empty = parse(R"({"status": "200", "data": {"payModes": []}})");
    EXPECT_EQ(empty.status, 200);
    ASSERT_TRUE(empty.payModes);
    EXPECT_TRUE(empty.payModes->isEmpty());
    EXPECT_FALSE(empty.hasThirdPartyPay);

    // Three of the six entries survive. A numeric 4, the text "04" and an entry that is no object
    // are dropped, so modeId has to be the exact text of a known channel.
    const PLVRechargeMethodModel three = parse(R"({"status": 200, "data": {"miguPay": 1, "payModes": [
        {"name": "任意", "modeId": "6"}, {"name": "微信", "modeId": "4"}, {"modeId": "1"},
        {"name": "x", "modeId": 4}, {"name": "y", "modeId": "04"}, "junk"],
        "hints": {"FBHintBottom": "hint"}}})");
    ASSERT_TRUE(three.payModes);
    ASSERT_EQ(three.payModes->size(), 3);
    // The App Store channel takes the localized name whatever the reply calls it.
    EXPECT_EQ((*three.payModes)[0].name, localized("StringRechargeAppStoreName"));
    EXPECT_EQ((*three.payModes)[0].rechargeChannel(), PLVRechargeChannel::AppStore);
    // The WeChat channel keeps the name from the reply and gets the localized suffix after it.
    EXPECT_EQ((*three.payModes)[1].name, "微信" + localized("StringRechargeMethodNameSurfix"));
    EXPECT_EQ((*three.payModes)[1].rechargeChannel(), PLVRechargeChannel::WechatPay);
    // A missing name does not drop the entry; the name just stays unset.
    EXPECT_FALSE((*three.payModes)[2].name);
    EXPECT_EQ((*three.payModes)[2].rechargeChannel(), PLVRechargeChannel::Tolvex);
    EXPECT_TRUE(three.hasThirdPartyPay);
    EXPECT_TRUE(three.enableMiguPay);
    EXPECT_EQ(three.bottomHint, "hint");

    // A name that already ends in the suffix must not get it a second time.
    const QString suffixed = "微信" + localized("StringRechargeMethodNameSurfix");
    EXPECT_EQ(PLVRechargeMethodItemModel::initWithDict(QJsonObject{{"name", suffixed}, {"modeId", "4"}}).name,
              suffixed);
    // Here the text "1" does not count as the number 1, although the status is read from either
    // form.
    EXPECT_FALSE(parse(R"({"status": 200, "data": {"miguPay": "1"}})").enableMiguPay);

    struct Case {
        const char* json;
        qint64 status;
        bool needLogin;
    };
    // 20001, 20002 and 10004 ask for a login, while 20003 does not. A reply without a status reads
    // as -1. The last case does carry payModes, but under a status other than 200 they are not
    // taken.
    for (const Case& c : {Case{R"({"status": 20002})", 20002, true}, Case{R"({"status": 20003})", 20003, false},
                          Case{R"({"status": 10004})", 10004, true}, Case{R"({"message": "x"})", -1, false},
                          Case{R"({"status": 20001, "data": {"payModes": []}})", 20001, true}}) {
        const PLVRechargeMethodModel model = parse(c.json);
        EXPECT_EQ(model.status, c.status) << c.json;
        EXPECT_EQ(model.needLogin(), c.needLogin) << c.json;
        EXPECT_FALSE(model.payModes) << c.json;
    }
}

TEST(RechargeMethods, TheGiftOfAChannelIsThatOfItsLastGiftProduct) {
    // The shipped Tolvex list gives its last gift at 198 yuan.
    const PLVRechargeMethodItemModel tolvex =
        PLVRechargeMethodItemModel::initWithDict(QJsonObject{{"name", "Tolvex"}, {"modeId", "1"}});
    const PLVRechargeMethodItemModel::Discount gift = tolvex.discountInfo();
    EXPECT_EQ(gift.number, 1980);
    EXPECT_EQ(gift.unit, "书券");
    // A model without a channel has no gift list to look in, so the number stays unset.
    EXPECT_FALSE(PLVRechargeMethodItemModel().discountInfo().number);
}

} // namespace
} // namespace pelio::test
