/*
 * Draws the balance row and the automatic purchase switch row of the purchase panels, and reports
 * a balance refresh with toasts. A tap on the refresh button starts the icon, blocks further taps
 * and then runs the delegate. Whoever receives the answer ends the refresh, and the row is free
 * again once the icon has nearly finished its turn. Both rows keep the state behind their colours
 * and texts, so a change of display mode repaints them without new data from the panel.
 */
#include "Modules/Purchase/View/Cells/PLVBatchBuyBalanceInfoCell.h"

#include "Modules/Purchase/PurchaseMoney.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/Switch.h"
#include "Shared/Toast/PLVToastManager.h"

#include <cmath>

namespace pelio {
namespace {

constexpr double kMargin = 15;
constexpr double kIconGap = 4;
// Margin that lets the stop land just before the icon passes its starting angle; a stop that ran a
// little late would otherwise show the start of another turn.
constexpr Duration kStopBeforeTurnEnds{50};
constexpr auto kRotationKey = "rotationIcon";

} // namespace

// The order of creation matters: the balance text is placed from the icon's left edge, and the
// refresh button from the text's frame.
PLVBatchBuyBalanceInfoCell::PLVBatchBuyBalanceInfoCell(DisplayModePtr displayMode)
    : PLVBuyBaseCell(std::move(displayMode)) {
    const double width = screenWidth();
    setHeight(kCellHeight);

    m_sepline3 = contentView()->add<View>(QRectF(kMargin, 0, width - kMargin, 0.5));
    m_sepline3->setBackgroundColor(color("seperatorLineColor"));
    m_balanceLeftLabel =
        contentView()->add<Label>(QRectF(kMargin, 0, 100, kCellHeight), localized("StringPurchaseAccountBeans"),
                                  appFont(14), color("cellLeftLabelColor"));

    const QImage icon = pictureFor("refreshImageName");
    const QSizeF iconSize = pointSize(icon);
    m_refreshIcon =
        contentView()->add<ImageView>(QRectF(width - kMargin - iconSize.width(), (kCellHeight - iconSize.width()) / 2,
                                             iconSize.width(), iconSize.height()),
                                      icon);
    m_refreshIcon->setUserInteractionEnabled(true);
    m_refreshIcon->setName("purchase.refreshIcon");

    m_balanceInfoLabel = contentView()->add<Label>(QRectF(0, 0, 60, kCellHeight));
    m_balanceInfoLabel->setFont(appFont(12));
    m_balanceInfoLabel->setAlignment(Qt::AlignRight);
    m_balanceInfoLabel->setName("purchase.balance");
    placeBalanceText();

    // Taken from the text's first frame, 60 wide. Later balances resize and move the label, but
    // the button keeps this place.
    m_refreshButton = contentView()->add<Button>(
        QRectF(m_balanceInfoLabel->x() - 9, m_balanceInfoLabel->y(), width - 150, kCellHeight));
    m_refreshButton->setName("purchase.refresh");
    m_refreshButton->onClick([this] { refreshBalanceAnimationStart(); });
}

void PLVBatchBuyBalanceInfoCell::placeBalanceText() {
    m_balanceInfoLabel->setRight(m_refreshIcon->x() - kIconGap);
}

void PLVBatchBuyBalanceInfoCell::adaptDisplayMode() {
    setBackgroundColor(color("cellBackgroundColor"));
    m_sepline3->setBackgroundColor(color("seperatorLineColor"));
    m_balanceLeftLabel->setTextColor(color("cellLeftLabelColor"));
    m_refreshIcon->setImage(pictureFor("refreshImageName"));
    // Before the first balance there is no recharge state, and the text gets the ordinary colour.
    // Afterwards the stored answer is enough, as the price is not kept here.
    m_balanceInfoLabel->setTextColor(
        color(m_isRechargeState.value_or(false) ? "noBeanTipBorderBackgroundColor" : "cellRightLabelColor"));
}

void PLVBatchBuyBalanceInfoCell::configCellWithBalance(double balance, double price) {
    m_balanceValue = balance;
    const QString text =
        PurchaseMoney::amountText(QString::asprintf("%.1f", balance), localized("StringPurchaseUnitBookBean"));
    // The frame starts at x 0 with the width of the new text, so placeBalanceText has to follow;
    // it brings the right edge back to the gap beside the icon.
    m_balanceInfoLabel->setFrame(0, m_sepline3->y(), textSize(text, m_balanceInfoLabel->font()).width(), height());
    m_balanceInfoLabel->setText(text);
    placeBalanceText();
    m_isRechargeState = !PurchaseMoney::canAfford(balance, price);
    m_balanceInfoLabel->setTextColor(
        color(*m_isRechargeState ? "noBeanTipBorderBackgroundColor" : "cellRightLabelColor"));
}

// Stores 0 as the balance and true as the recharge state, so both getters answer as for a reader
// who cannot pay. The stored state also keeps the warning colour through adaptDisplayMode.
void PLVBatchBuyBalanceInfoCell::showBalanceNotLoaded() {
    m_balanceValue = 0;
    const QString text = localized("StringPurchaseBalanceNotLoaded");
    m_balanceInfoLabel->setFont(appFont(12));
    m_balanceInfoLabel->setFrame(0, m_sepline3->y(), textSize(text, m_balanceInfoLabel->font()).width(), height());
    m_balanceInfoLabel->setText(text);
    placeBalanceText();
    m_isRechargeState = true;
    m_balanceInfoLabel->setTextColor(color("noBeanTipBorderBackgroundColor"));
}

void PLVBatchBuyBalanceInfoCell::refreshBalanceAnimationStart() {
    // Lets go of a stop still waiting from an earlier refresh, which would otherwise end the new
    // rotation early.
    m_stop = {};
    m_refreshIcon->addAnimation(kRotationKey, {.property = Property::Rotation,
                                               .from = 0,
                                               .to = 2 * M_PI,
                                               .duration = refreshSingleTime,
                                               .curve = Curve::Linear,
                                               .repeatCount = kRepeatForever});
    m_refreshIcon->setUserInteractionEnabled(false);
    m_refreshButton->setUserInteractionEnabled(false);
    // Must be set before the delegate runs: a delegate that gets its answer at once may call
    // refreshBalanceAnimationEnd, which returns without doing anything when there is no start
    // time.
    m_refreshTime = Clock::uptime();
    if (m_delegate)
        m_delegate();
}

// Lets the current turn run on instead of cutting it off. With turns of 618 ms, an answer 1000 ms
// after the start is 382 ms into the second turn, so the stop comes after 618 - 382 - 50 = 186 ms.
void PLVBatchBuyBalanceInfoCell::refreshBalanceAnimationEnd() {
    if (!m_refreshTime)
        return;
    const auto turn = refreshSingleTime.count();
    const auto intoTurn = (Clock::uptime() - *m_refreshTime).count() % turn;
    const Duration wait(turn - intoTurn - kStopBeforeTurnEnds.count());
    // The answer fell into the last 50 ms of a turn. At 600 ms the wait would be -32, so the icon
    // stops now rather than turning once more.
    if (wait <= Duration(0))
        return stopRefreshRotation();
    m_stop = after(wait, this, [this] { stopRefreshRotation(); });
}

// Both the timer and the immediate stop end here. The rotation repeats forever and taps stay
// blocked until this runs, so each refresh has to reach it, a failed one too.
void PLVBatchBuyBalanceInfoCell::stopRefreshRotation() {
    m_stop = {};
    // Taking the animation away leaves the icon at the angle it shows.
    m_refreshIcon->removeAnimation(kRotationKey);
    m_refreshIcon->setUserInteractionEnabled(true);
    m_refreshButton->setUserInteractionEnabled(true);
}

PLVBatchBuyAutoBuyInfoCell::PLVBatchBuyAutoBuyInfoCell(DisplayModePtr displayMode)
    : PLVBuyBaseCell(std::move(displayMode)), m_autoBuyTipText1(localized("StringPurchaseAutoBuyNextChapter")),
      m_autoBuyTipText2(localized("StringPurchaseAutoBuyNotice")) {
    const double width = screenWidth();
    setHeight(kCellHeight);
    m_sepline4 = contentView()->add<View>(QRectF(kMargin, 0, width - kMargin, 0.5));
    m_sepline4->setBackgroundColor(color("seperatorLineColor"));
    m_autoBuyTipLabel = contentView()->add<Label>(QRectF(kMargin, 0, width, kCellHeight));
    m_autoBuyTipLabel->setFont(appFont(16));
    m_autoBuyTipLabel->setName("purchase.autoBuyTip");

    m_autoBuyButton = new Switch;
    m_autoBuyButton->setOnColor(color("autoBuySwitchBackgroundColor"));
    m_autoBuyButton->setName("purchase.autoBuy");
    // The delegate is looked up at each flip, because setDelegate can only be called after the
    // constructor has made this connection.
    QObject::connect(m_autoBuyButton, &Switch::toggled, this, [this](bool on) {
        if (m_delegate)
            m_delegate(on);
    });
    setAccessoryView(m_autoBuyButton);
    // The tip leaves room for the switch.
    m_autoBuyTipLabel->setWidth(width - kMargin * 3 - m_autoBuyButton->width());
    // A tip that is still too long for the remaining width may shrink to 0.8 of its size.
    m_autoBuyTipLabel->setMinimumScale(0.8);
    configTipText();
    m_autoBuyTipLabelText = m_autoBuyTipText1 + m_autoBuyTipText2;
}

// Joins both parts into one text with two styled ranges, the second starting where the first ends:
// parts of 6 and 4 characters give ranges at 0 and 6. The label gets finished colours and lengths,
// so this has to run again after a change of wording or display mode.
void PLVBatchBuyAutoBuyInfoCell::configTipText() {
    const QString text = m_autoBuyTipText1 + m_autoBuyTipText2;
    m_autoBuyTipLabel->setText(
        text,
        {{.start = 0, .length = m_autoBuyTipText1.size(), .color = color("cellLeftLabelColor"), .font = appFont(14)},
         {.start = m_autoBuyTipText1.size(),
          .length = m_autoBuyTipText2.size(),
          .color = color("cellRightLabelColor"),
          .font = appFont(10)}});
}

void PLVBatchBuyAutoBuyInfoCell::configAutoBuyButtonState(bool on) {
    cellType = buyReleatedCellType::batchBuy;
    m_autoBuyButton->setOn(on);
}

// Replaces the first part of the tip and leaves the smaller notice behind it as it was.
void PLVBatchBuyAutoBuyInfoCell::configAutoMonthlyBuy(bool on) {
    cellType = buyReleatedCellType::monthBuy;
    m_autoBuyTipText1 = localized("StringMonthlyAutoOpenNextMonth");
    configTipText();
    m_autoBuyButton->setOn(on);
}

void PLVBatchBuyAutoBuyInfoCell::adaptDisplayMode() {
    setBackgroundColor(color("cellBackgroundColor"));
    m_sepline4->setBackgroundColor(color("seperatorLineColor"));
    m_autoBuyButton->setOnColor(color("autoBuySwitchBackgroundColor"));
    if (displayMode()->isNight()) {
        // Without its picture the knob keeps its own look.
        m_autoBuyButton->setThumbImage(pictureFor("autoBuySwitchThumbImage"));
        m_autoBuyButton->setOffColor(color("cellRightLabelColor"));
    } else {
        // Takes away the picture set by night, which would otherwise stay on the knob when the
        // mode changes back to day.
        m_autoBuyButton->setThumbImage({});
        m_autoBuyButton->setOffColor(QColor(0xe2, 0xe2, 0xe4));
    }
    configTipText();
}

// The callback is run without a check, so it must hold a function whenever the result can be
// IdentityRefused; an empty one would throw. The switch has no default, so a new result needs its
// own case or the reader is told nothing.
void tellBalanceRefresh(BalanceResult result, const std::function<void()>& identityRefused) {
    switch (result) {
    case BalanceResult::Failed:
        return PLVToastManager::showNotReachableErrorToastInView();
    case BalanceResult::IdentityRefused:
        return identityRefused();
    case BalanceResult::Updated:
        return PLVToastManager::showNoticeToastWithName("StringToastUpdateBalanceSuccess", PLVToastMark::Success);
    case BalanceResult::Incomplete:
        return PLVToastManager::showNoticeToastWithName("StringToastBalanceUpdateFailed", PLVToastMark::Error);
    }
}

} // namespace pelio
