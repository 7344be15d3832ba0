#pragma once

#include "CommonLibs/User/UserWallet.h"
#include "Modules/Purchase/View/Cells/PLVBuyBaseCell.h"
#include "Platform/System/Clock.h"

#include <functional>

namespace pelio {

class Button;
class ImageView;
class Label;
class Switch;

// The balance row: the reader's beans, drawn as a warning when they do not pay the price, and a refresh icon that
// turns while the panel asks for the balance again.
class PLVBatchBuyBalanceInfoCell : public PLVBuyBaseCell {
public:
    static constexpr double kCellHeight = 48;
    // One turn of the refresh icon.
    static constexpr Duration refreshSingleTime{618};

    explicit PLVBatchBuyBalanceInfoCell(DisplayModePtr displayMode);

    // Called once the icon turns and the refresh button has stopped taking taps.
    void setDelegate(std::function<void()> refreshIconStateStart) { m_delegate = std::move(refreshIconStateStart); }

    // Writes the balance, as a warning when it does not pay the price.
    virtual void configCellWithBalance(double balance, double price);
    // Says that the balance could not be read, in place of a figure; the refresh icon reads it again.
    void showBalanceNotLoaded();
    void refreshBalanceAnimationStart();
    // Stops the icon at the end of the turn it is in, 0.05 s short of it. Without a start it does nothing.
    void refreshBalanceAnimationEnd();
    // The stop itself: the icon freezes where it is and the refresh button works again.
    void stopRefreshRotation();
    // When the running rotation started.
    std::optional<Duration> refreshTime() const { return m_refreshTime; }

    void adaptDisplayMode();

    double balanceValue() const { return m_balanceValue; }
    std::optional<bool> isRechargeState() const { return m_isRechargeState; }
    Label* balanceInfoLabel() const { return m_balanceInfoLabel; }
    ImageView* refreshIcon() const { return m_refreshIcon; }
    Button* refreshButton() const { return m_refreshButton; }

protected:
    void placeBalanceText();
    // The balance line itself.
    void setBalance(double balance, std::optional<bool> isRechargeState) {
        m_balanceValue = balance;
        m_isRechargeState = isRechargeState;
    }

    View* m_sepline3;
    Label* m_balanceLeftLabel;
    Label* m_balanceInfoLabel;
    ImageView* m_refreshIcon;
    Button* m_refreshButton;
    double m_balanceValue = 0;
    std::optional<bool> m_isRechargeState;
    std::optional<Duration> m_refreshTime;
    Timer m_stop;
    std::function<void()> m_delegate;
};

// The switch row: automatic purchase of the next chapters in the chapter panel, automatic renewal in the monthly one.
class PLVBatchBuyAutoBuyInfoCell : public PLVBuyBaseCell {
public:
    static constexpr double kCellHeight = 48;

    explicit PLVBatchBuyAutoBuyInfoCell(DisplayModePtr displayMode);

    // Gets the switch's new state after the reader flipped it.
    void setDelegate(std::function<void(bool)> isAutoBuyButtonOpen) { m_delegate = std::move(isAutoBuyButtonOpen); }

    void configAutoBuyButtonState(bool on);
    void configAutoMonthlyBuy(bool on);
    void adaptDisplayMode();

    Switch* autoBuyButton() const { return m_autoBuyButton; }
    Label* autoBuyTipLabel() const { return m_autoBuyTipLabel; }
    QString autoBuyTipLabelText() const { return m_autoBuyTipLabelText; }

private:
    void configTipText();

    View* m_sepline4;
    Label* m_autoBuyTipLabel;
    Switch* m_autoBuyButton;
    QString m_autoBuyTipText1;
    QString m_autoBuyTipText2;
    QString m_autoBuyTipLabelText;
    std::function<void(bool)> m_delegate;
};

// Tells how a tap on the balance row's refresh icon went; a refused identity is the panel's own to handle.
void tellBalanceRefresh(BalanceResult result, const std::function<void()>& identityRefused);

} // namespace pelio
