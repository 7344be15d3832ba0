#pragma once

#include "Modules/Purchase/View/PLVBuyButton.h"
#include "Modules/Purchase/View/PLVBuyDisplayMode.h"
#include "Platform/Ui/View.h"

namespace pelio {

class Label;

// What the amount is paid in: 0 is the monthly membership, in yuan; anything else is book beans.
enum class PLVPurchaseType { Monthly = 0, Beans = 1, Chapter = 3 };

// The bar at the foot of the purchase panels: the total on the left, the confirm button on the right on a coloured
// ground. It follows the display mode it shares with its panel and hands button taps on.
class PLVBuyBottomView : public View {
public:
    PLVBuyBottomView(const QRectF& frame, DisplayModePtr displayMode);

    void setDelegate(std::function<void(ButtonState)> delegate) { m_delegate = std::move(delegate); }

    // Stores the amount and its kind and draws the total again.
    void configCellWithSumPrice(double sumPrice, PLVPurchaseType purType);
    // The panels that set the fields and then redraw use these.
    double sumPriceValue = 1;
    PLVPurchaseType cellPurType = PLVPurchaseType::Beans;
    // Subclasses that word the total differently replace this.
    virtual void configSumPriceLabel();

    // Stores the flag and recolours at once; `isDisabled` alone waits for the next `adaptDisplayMode`.
    void setDisabled(bool disabled);
    bool isDisabled = false;
    void adaptDisplayMode();

    PLVBuyButton* buyButton() const { return m_buyButton; }
    Label* sumPriceLabel() const { return m_sumPriceLabel; }
    View* buyButtonView() const { return m_buyButtonView; }
    View* sepline() const { return m_sepline; }
    const DisplayModePtr& displayMode() const { return m_displayMode; }

protected:
    // For a bar whose confirm button is a kind of its own: `makeButton` builds it in the frame it is given.
    using ButtonMaker = std::function<PLVBuyButton*(const QRectF& frame)>;
    PLVBuyBottomView(const QRectF& frame, DisplayModePtr displayMode, const ButtonMaker& makeButton);

private:
    void initSubViews(const ButtonMaker& makeButton);
    QColor color(const char* key, double alpha = 1) const { return m_displayMode->getColor(key, alpha); }

    DisplayModePtr m_displayMode;
    View* m_sepline = nullptr;
    Label* m_sumPriceLabel = nullptr;
    View* m_buyButtonView = nullptr;
    PLVBuyButton* m_buyButton = nullptr;
    std::function<void(ButtonState)> m_delegate;
};

} // namespace pelio
