#include "Modules/Partner/View/PLVMiguBatchBuyChooseViewController.h"
#include "Modules/Partner/View/PLVMiguBuyButton.h"
#include "Modules/Partner/View/PLVMiguPurchaseCells.h"
#include "Modules/Partner/View/PLVVerifyCodeView.h"
#include "Modules/Purchase/PurchaseMoney.h"
#include "Modules/Purchase/View/PLVBuyDisplayMode.h"
#include "Platform/System/Reachability.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/Spinner.h"
#include "Platform/Ui/StyledText.h"
#include "Platform/Ui/TableViewCell.h"
#include "support/TestServer.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

namespace pelio::test {
namespace {

using namespace Qt::StringLiterals;

struct ChooserReports : QObject, MiguBatchBuyChooseDelegate {
    void chooseBatchBuyResult(int result) override { results << result; }
    void hideMiguBatchChooseView() override { ++hides; }
    QList<int> results;
    int hides = 0;
};

// The chooser on screen with its sheet slid up, as its host would show it.
PLVMiguBatchBuyChooseViewController* showChooser(const QString& tenLink, const QString& tenLabel,
                                                 const QString& twentyLink, const QString& twentyLabel,
                                                 ChooserReports& reports) {
    auto* chooser = new PLVMiguBatchBuyChooseViewController;
    chooser->currentPrice = 0.12;
    chooser->buyTenURL = tenLink;
    chooser->buyTenMsg = tenLabel;
    chooser->buyTenPrice = 1.2;
    chooser->buyTwentyTURL = twentyLink;
    chooser->buyTwentyMsg = twentyLabel;
    chooser->buyTwentyPrice = 2.4;
    chooser->delegate = {&reports, &reports};
    chooser->updateStyleWithNightMode(false);
    ui::show(chooser);
    chooser->baseView()->setY(screenHeight() - PLVMiguBatchBuyChooseViewController::viewHeight());
    ui::settle();
    return chooser;
}

QString rowText(int row) {
    auto* cell = dynamic_cast<TableViewCell*>(ui::find(QString("partner.batch.row%1").arg(row)));
    return cell ? cell->textLabel()->text() + '|' + cell->detailTextLabel()->text() : QString();
}

// The partner bar's button words its states in Chinese of its own, whatever the app's language, and leaves its spinner
// where it was built while the title steps aside.
TEST(PartnerBuyButton, TheBarBuildsItAndItShowsEachStateInItsOwnWords) {
    PLVMiguBuyBottomView bar(QRectF(0, 0, screenWidth(), 48), std::make_shared<PLVBuyDisplayMode>());
    auto* button = dynamic_cast<PLVMiguBuyButton*>(bar.buyButton());
    ASSERT_TRUE(button);
    EXPECT_EQ(button->buttonTitle()->text(), u"购买"_s);
    const double spinnerX = button->waitingTip()->x();
    EXPECT_EQ(spinnerX, 12 * screenWidth() / 320);
    int taps = 0;
    button->setDelegate([&](ButtonState) { ++taps; });

    struct Case {
        ButtonState state;
        QString title;
        bool touches;
        bool spinning;
        double titleShift;
    };
    for (const Case& c : {Case{ButtonState::Wait, u"购买中..."_s, false, true, 12},
                          Case{ButtonState::Recharge, u"充值"_s, true, false, 0},
                          Case{ButtonState::CanNotBuy, u"购买"_s, false, false, 0},
                          Case{ButtonState::Buy, u"购买"_s, true, false, 0}}) {
        button->isMigu = true; // what the partner panel sets; the words stay the button's own
        button->setButtonState(c.state, true);
        step(PLVBuyButton::kOffsetTime);
        EXPECT_EQ(button->buttonTitle()->text(), c.title);
        EXPECT_EQ(button->isUserInteractionEnabled(), c.touches) << c.title.toStdString();
        EXPECT_EQ(button->waitingTip()->isSpinning(), c.spinning);
        EXPECT_EQ(button->waitingTip()->x(), spinnerX);
        EXPECT_EQ(button->buttonTitle()->center().x(), button->width() / 2 + c.titleShift);
    }

    // In English the same states speak English.
    setLanguage(Language::English);
    for (const auto& [state, title] : {std::pair{ButtonState::Wait, u"Buying..."_s},
                                       {ButtonState::Recharge, u"Top up"_s},
                                       {ButtonState::Buy, u"Buy"_s}}) {
        button->setButtonState(state, true);
        step(PLVBuyButton::kOffsetTime);
        EXPECT_EQ(button->buttonTitle()->text(), title);
    }
    setLanguage(Language::Chinese);

    // A wait ended before its change is over neither turns the spinner nor closes touches under the buy that followed.
    button->setButtonState(ButtonState::Wait, true);
    button->setButtonState(ButtonState::Buy, true);
    step(PLVBuyButton::kOffsetTime * 2);
    EXPECT_FALSE(button->waitingTip()->isSpinning());
    EXPECT_TRUE(button->isUserInteractionEnabled());
    emit button->clicked();
    EXPECT_EQ(taps, 1);
}

// Amounts in partner points to the hundredth: the bar's total whatever kind of purchase it was told of, the balance in
// the shortage colour only below the price, and a batch option row in or out of partner mode.
TEST(PartnerPurchaseRows, WriteAmountsInPartnerPointsToTheHundredth) {
    const auto mode = std::make_shared<PLVBuyDisplayMode>();
    const QString unit = localized("StringMiguPurchaseUnitBookBean");
    const QString total = localized("StringPurchaseTotalBeans");
    PLVMiguBuyBottomView bar(QRectF(0, 0, screenWidth(), 48), mode);
    EXPECT_EQ(bar.sumPriceLabel()->text(), total + "1.00 " + unit) << "until the panel sets its price";
    bar.configCellWithSumPrice(19.9, PLVPurchaseType::Monthly);
    EXPECT_EQ(bar.sumPriceLabel()->text(), total + "19.90 " + unit);

    const struct {
        double balance;
        bool isShort;
    } balances[] = {{12.5, false}, {10, false}, {9.99, true}};
    PLVMiguBuyBalanceInfoCell cell(mode);
    for (const auto& b : balances) {
        cell.configCellWithBalance(b.balance, 10);
        EXPECT_EQ(cell.balanceInfoLabel()->text(),
                  PurchaseMoney::amountText(QString::asprintf("%.2f", b.balance), unit));
        EXPECT_EQ(cell.isRechargeState(), b.isShort) << b.balance;
        EXPECT_EQ(cell.balanceInfoLabel()->textColor(),
                  mode->getColor(b.isShort ? "noBeanTipBorderBackgroundColor" : "cellRightLabelColor", 1));
    }

    auto item = std::make_shared<PLVBatchItemModel>();
    item->index = 0;
    item->chapterCount = 10;
    item->curPrice = 1.5;
    PLVMiguBatchSelectCell row(mode);
    row.configureWithIndex(0, {item}, 0, false);
    row.updateViewWithConfig();
    EXPECT_EQ(row.priceLabel()->text(), PurchaseMoney::amountText("1.50", localized("StringPurchaseUnitBookBean")));
    row.miguMode = true;
    row.updateViewWithConfig();
    EXPECT_EQ(row.priceLabel()->text(), PurchaseMoney::amountText("1.50", unit));
    PLVMiguBatchSelectCell empty(mode);
    empty.updateViewWithConfig();
    EXPECT_TRUE(empty.priceLabel()->isHidden()) << "a row without an option keeps what the base drew";
}

TEST(PartnerBatchChooser, OffersTheSizesWhoseLinkAndLabelCameAndReportsTheSizeChosen) {
    struct Case {
        const char* name;
        QString tenLink, tenLabel, twentyLink, twentyLabel;
        QStringList rows;
        QList<int> reported; // tapping each row in turn
    };
    const QString ten = "订购后10章，1.20书券";
    const QString twenty = "订购后20章，2.40书券";
    for (const Case& c : {
             Case{"none", {}, {}, {}, {}, {"购买本章|0.12书券"}, {0}},
             Case{"both",
                  "/ten",
                  ten,
                  "/twenty",
                  twenty,
                  {"购买本章|0.12书券", ten + "|1.20书券", twenty + "|2.40书券"},
                  {0, 1, 2}},
             Case{"ten, twenty without a label",
                  "/ten",
                  ten,
                  "/twenty",
                  {},
                  {"购买本章|0.12书券", ten + "|1.20书券"},
                  {0, 1}},
             Case{"twenty only", {}, {}, "/twenty", twenty, {"购买本章|0.12书券", twenty + "|2.40书券"}, {0, 2}},
         }) {
        ChooserReports reports;
        PLVMiguBatchBuyChooseViewController* chooser =
            showChooser(c.tenLink, c.tenLabel, c.twentyLink, c.twentyLabel, reports);
        QStringList rows;
        for (int row = 0; ui::isShown(QString("partner.batch.row%1").arg(row)); ++row)
            rows << rowText(row);
        EXPECT_EQ(rows, c.rows) << c.name;
        for (int row = 0; row < rows.size(); ++row) {
            auto* cell = dynamic_cast<TableViewCell*>(ui::find(QString("partner.batch.row%1").arg(row)));
            const auto lines = cell->findChildren<View*>("partner.batch.line");
            ASSERT_EQ(lines.size(), 1);
            EXPECT_EQ(lines[0]->isHidden(), row + 1 == rows.size()) << c.name << " row " << row;
            ui::tap(cell);
        }
        EXPECT_EQ(reports.results, c.reported) << c.name;
        if (std::string(c.name) == "both")
            ui::screenshot("partner-batch-chooser");

        // A touch on the sheet stays there; one outside asks the host to close it.
        ui::tap(chooser->titleLabel());
        EXPECT_EQ(reports.hides, 0);
        ui::tap("partner.batch.outside");
        EXPECT_EQ(reports.hides, 1) << c.name;
        delete chooser;
    }
}

// The partner's row: what is bought in one line, the price to the hundredth in partner coupons, and the line that says
// the partner sells it, the three centred in the 100-point row.
TEST(PartnerChapterRow, NamesThePurchaseAndCentresItsThreeLines) {
    const struct {
        qint64 chapters;
        std::optional<qint64> purchaseType;
        double price;
        QString count;
        double countTop, countHeight;
        QString priceText;
    } cases[] = {
        {10, std::nullopt, 1.2,
         localized("StringPurchaseNextXChapterPrefix") + "10" + localized("StringPurchaseNextXChapterSuffix"), 11, 32,
         "1.20"},
        {1, 3, 3, localized("StringPurchaseCurrentChapter"), 17, 20, "3.00"},
        {1, std::nullopt, 0.5, localized("StringPurchaseTheWholeBook"), 17, 20, "0.50"},
        {1, 1, 12.5, localized("StringPurchaseTheWholeBook"), 17, 20, "12.50"},
    };
    auto mode = std::make_shared<PLVBuyDisplayMode>();
    for (const auto& c : cases) {
        auto item = std::make_shared<PLVBatchItemModel>();
        item->chapterCount = c.chapters;
        item->curPrice = c.price;
        PLVMiguBatchBuyChapterInfoCell row(mode);
        row.setupBookPageCover(item, nullptr, c.purchaseType, std::nullopt, false);
        EXPECT_EQ(row.chapterCountLabel()->text(), c.count);
        EXPECT_EQ(row.chapterCountLabel()->y(), c.countTop) << c.count.toStdString();
        EXPECT_EQ(row.chapterCountLabel()->height(), c.countHeight) << c.count.toStdString();
        EXPECT_EQ(row.chapterCountLabel()->center().x(), screenWidth() / 2);
        EXPECT_EQ(row.priceLabel()->text(), c.priceText + " " + localized("StringMiguPurchaseUnitBookBean"));
        EXPECT_EQ(row.priceLabel()->y(), row.chapterCountLabel()->bottom() + 12) << c.count.toStdString();
        Label* tip = row.chapterTipLabel();
        EXPECT_FALSE(tip->isHidden());
        EXPECT_EQ(tip->text(), localized("StringMiguReaderBuyTip"));
        EXPECT_EQ(tip->y(), row.priceLabel()->bottom() + 8) << c.count.toStdString();
        EXPECT_EQ(tip->height(), 14);
        EXPECT_NEAR(tip->width(), textSize(tip->text(), tip->font()).width() + 6, 0.01);
    }
}

PLVMiguVerifyCodeModel question(const QStringList& answerPictures) {
    PLVMiguVerifyCodeModel model;
    model.verifyCodePicUrl = "/r/v/m200/q.png";
    for (int n = 1; n <= answerPictures.size(); ++n)
        model.answerModelList.append({answerPictures[n - 1], QString("/r/u/answer?bid=m200&a=%1").arg(n)});
    return model;
}

TEST(PartnerQuestion, WithoutANetworkTheSheetOffersToTryAgainAndAPictureOffThePartnerHostFails) {
    TestServer server;
    auto* view = new PLVVerifyCodeView(QRectF(40, 200, 280, 132));
    ui::mainWindow()->addSubview(view);

    Reachability::simulate(NetworkKind::None);
    view->setDataForModel(question({"/r/v/m200/a1.png", "//elsewhere.example/a2.png", "/r/v/m200/a3.png"}));
    QList<double> lefts;
    for (PLVAnswerButton* answer : view->answerButtons())
        lefts << answer->x();
    EXPECT_EQ(lefts, (QList<double>{82, 122, 162})) << "three answers centred in 280 points";
    EXPECT_EQ(view->loadStatus(), PLVPicLoadStatus::Error);
    EXPECT_EQ(view->loadingPicStatusView()->title(), "加载失败，点此刷新");
    EXPECT_EQ(server.count("/r/v/*"), 0);

    // Once the network is back a tap loads them; the picture that points away counts as failed and is never asked.
    Reachability::simulate(NetworkKind::WiFi);
    ASSERT_TRUE(ui::tap("partner.question.sheet"));
    ASSERT_TRUE(waitFor([&] { return view->loadStatus() != PLVPicLoadStatus::Loading; }));
    EXPECT_EQ(view->loadStatus(), PLVPicLoadStatus::Error);
    EXPECT_EQ(view->successCount(), 3);
    EXPECT_EQ(view->failureCount(), 1);
    EXPECT_EQ(server.count("/r/v/*"), 3);
    EXPECT_FALSE(view->selectAnswer());

    // Choosing lifts the veil of that answer alone and frames it; choosing again keeps it.
    for (int tap : {2, 0, 0}) {
        view->answerButtonClick(view->answerButtons()[tap]);
        for (int n = 0; n < 3; ++n) {
            EXPECT_EQ(view->answerButtons()[n]->coverView()->isHidden(), n == tap);
            EXPECT_EQ(view->answerButtons()[n]->chosenFrame()->isHidden(), n != tap);
        }
    }
    EXPECT_EQ(view->selectAnswer()->submitUrl, "/r/u/answer?bid=m200&a=1");
}

// The partner's square pictures are drawn square in the question's wide box and in the answers' boxes: beside the
// question's picture the box stays clear, where a stretched picture would reach its edges.
TEST(PartnerQuestion, APictureKeepsItsShapeInItsBox) {
    TestServer server;
    auto* view = new PLVVerifyCodeView(QRectF(20, 200, 280, 132));
    ui::mainWindow()->addSubview(view);
    view->setDataForModel(question({"/r/v/m200/a1.png"}));
    ASSERT_TRUE(waitFor([&] { return view->loadStatus() == PLVPicLoadStatus::Success; }));
    ui::settle();

    for (Button* box : {static_cast<Button*>(view->questionView()), static_cast<Button*>(view->answerButtons()[0])}) {
        const QImage background = box->backgroundImage();
        ASSERT_FALSE(background.isNull());
        EXPECT_NEAR(double(background.width()) / background.height(), box->width() / box->height(), 0.02);
        // The middle row of the canvas: clear at its ends, the picture's own in the middle.
        const int middle = background.height() / 2;
        const int side = (background.width() - background.height()) / 2;
        EXPECT_EQ(qAlpha(background.pixel(background.width() / 2, middle)), 255);
        if (side > 1) {
            EXPECT_EQ(qAlpha(background.pixel(0, middle)), 0);
            EXPECT_EQ(qAlpha(background.pixel(background.width() - 1, middle)), 0);
        }
    }
    // On screen too: the picture's pale ground shows just inside its square, and not at the box's left end.
    const QImage shown = view->questionView()->snapshot();
    const int middle = shown.height() / 2;
    const QColor ground(0xf4f1ea);
    EXPECT_EQ(QColor(shown.pixel(shown.width() / 2 - shown.height() * 9 / 20, middle)).rgb(), ground.rgb());
    EXPECT_NE(QColor(shown.pixel(1, middle)).rgb(), ground.rgb());
}

} // namespace
} // namespace pelio::test
