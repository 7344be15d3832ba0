#pragma once

#include "Reader/Controls/EKOButton.h"

namespace pelio {

class EKOImageView;
class EKOLabel;
class EKOPureColorView;
class Label;
class Spinner;

// A themed button with a faint rounded outline, a discount mark in its corner and a spinner left of its title.
class EKOPurchaseIndicatorButton : public EKOButton {
public:
    EKOPurchaseIndicatorButton(const EKOThemeManager& theme, const QRectF& frame);

    // A discount is a rate out of 10: 10 is the full price.
    static bool isValidDiscount(double discount) { return discount >= 0 && discount < 10; }
    // A valid one shows in the mark; any other hides it.
    void setDiscount(double discount);
    bool showsDiscount() const;
    QString discountText() const;
    void setText(const QString& text, bool withIndicator);
    bool showsIndicator() const;
    void updateIndicatorTheme();

private:
    Label* m_discountLabel;
    EKOImageView* m_discountMark;
    EKOButton* m_innerButton;
    Spinner* m_waitingTip;
};

// What the page's purchase view tells its page.
class EKONVKPurchaseViewDelegate {
public:
    virtual ~EKONVKPurchaseViewDelegate() = default;
    virtual void purchaseButtonClick() {}
    virtual void batchPurchaseButtonClick() {}
    virtual void monthlyButtonClick() {}
};

// The lower half of a page whose chapter must still be bought: a heading, a button that buys the chapter or the book,
// one for a batch, and a link to the membership. It decides nothing: the page fills it and hears its taps.
class NVKPurchaseView : public View {
public:
    NVKPurchaseView(const EKOThemeManager& theme, const QRectF& frame);

    void setDelegate(EKONVKPurchaseViewDelegate* delegate) { m_delegate = delegate; }

    // A count above 0 offers that many chapters free with a coupon.
    void setBatchBuyInfo(bool hasBatch, bool isLoading, qint64 freeBatchCount);
    void setDiscount(double discount);
    void setSupportMonthly(bool offered, bool isNewUser, bool isLoading);
    void setTextForPurchaseIsByBook(bool byBook, bool isAutoBuying);
    void onThemeChange();

    EKOPurchaseIndicatorButton* buyButton() const { return m_buyButton; }
    EKOPurchaseIndicatorButton* batchBuyButton() const { return m_batchBuyButton; }
    EKOButton* monthlyButton() const { return m_monthlyButton; }
    bool showsMonthlySpinner() const;
    EKOPureColorView* leftSepLine() const { return m_leftSepLine; }
    EKOPureColorView* rightSepLine() const { return m_rightSepLine; }

private:
    enum Option : qint64 { HasBatch = 1, ShowsMonthly = 2, ValidDiscount = 4 };

    void setMonthlyTitle(const QString& title);

    const EKOThemeManager& m_theme;
    EKOLabel* m_titleLabel;
    EKOPureColorView* m_leftSepLine;
    EKOPureColorView* m_rightSepLine;
    EKOPurchaseIndicatorButton* m_buyButton;
    EKOPurchaseIndicatorButton* m_batchBuyButton;
    EKOButton* m_monthlyButton;
    EKOImageView* m_monthlyArrow;
    Spinner* m_monthWaitingTip;
    qint64 m_batchPurchaseCount = 0;
    qint64 m_options = 0;
    EKONVKPurchaseViewDelegate* m_delegate = nullptr;
};

} // namespace pelio
