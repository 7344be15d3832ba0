#pragma once

#include "Modules/Purchase/Monthly/PLVMonthlyPurchaseFlow.h"
#include "Modules/WebPage/PLVBookBaseWebViewController.h"

#include <QPointer>

namespace pelio {

class PLVPopSpringButton;
class PLVPurchaseManager;

// The web page of the books that the membership includes. A reader who is not a member gets a bar at the bottom
// whose button starts the membership purchase over this page; the bar goes once the account says the reader is one.
class PLVMonthlyAreaViewController : public PLVBookBaseWebViewController {
public:
    static constexpr double kBottomViewHeight = 48;
    static constexpr double kButtonWidth = 80;
    static constexpr double kButtonHeight = 28;
    static constexpr int kBookMonthlyAlertTag = 100001;

    PLVMonthlyAreaViewController();

    View* bottomView() const { return m_bottomView; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    QString pageUrl() const;
    void creatBottomView();
    void updateMonthlyInfoSuccess();
    void updateButtonTitle();
    void monthPayButtonClick();
    void offerArrived(const MonthlyPtr& offer, PLVMonthlyPurchaseFlow::OfferResult result);
    void monthlyBuySuccessWithItem(const MonthlyItemPtr& item, MonthlyBuyRetOpts options);
    PLVPurchaseManager& purchaseManager();

    View* m_bottomView = nullptr;
    PLVPopSpringButton* m_monthPayButton = nullptr;
    double m_webviewHeight = 0;
    bool m_updatingMonthly = false;
    // Tells of a purchase, and keeps a second flow from starting right after one was opened.
    QPointer<PLVPurchaseManager> m_purchaseManager;
};

} // namespace pelio
