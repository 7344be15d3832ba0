#pragma once

#include "Modules/Purchase/Monthly/PLVMonthlyPurchaseFlow.h"
#include "Modules/Purchase/PLVMonthlyModel.h"
#include "Shared/Base/PLVUIViewController.h"

#include <QPointer>

namespace pelio {

class ImageView;
class Label;
class PLVPopSpringButton;
class PLVPurchaseManager;
class PLVUtilAlertView;
class Spinner;
class View;

// The reader's membership on one screen: a crown, whether and until when the reader is a member, the four
// privileges, the button that joins or renews over this page, and the way to the member books. A member whose
// membership ends today or tomorrow is told so once when the page opens.
class PLVMonthlyVipViewController : public PLVUIViewController {
public:
    static constexpr double kCrownSide = 96;
    // The gap under the status line: a reader who never joined sees no date line there.
    static constexpr double monthlyNewPrivilegeViewTop = 45;
    static constexpr double monthlyPrivilegeViewTop = 54;
    static constexpr int bookMonthlyAlertTag = 100001;
    static constexpr int buyMonthlyExpireNoticeAlertTag = 100002;
    // After a store purchase the trial days show this long after the member books have opened.
    static constexpr Duration kProbationDelay{800};

    PLVMonthlyVipViewController();

    View* monthlyPrivilegeView() const { return m_monthlyPrivilegeView; }
    Label* monthlyStatusLabel() const { return m_monthlyStatusLabel; }
    Label* effectiveDateLabel() const { return m_effectiveDateLabel; }
    ImageView* crownImageView() const { return m_crownImageView; }
    PLVPopSpringButton* monthPayButton() const { return m_monthPayButton; }
    bool isUpdatingMonthly() const { return m_updatingMonthly; }

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;

private:
    void updateMonthlyInfoToView();
    void gotoMonthlyRule();
    void seeMonthlyBookListAction();
    void buttonClickedWithType(int type);

    // Joining or renewing: the offer, then the package chooser and the purchase panel over this page.
    void monthPayButtonClick();
    void fetchOfferAndBuy();
    void offerArrived(const MonthlyPtr& offer, PLVMonthlyPurchaseFlow::OfferResult result);
    void setPayButtonWaiting(bool waiting);
    void monthlyBuySuccessWithItem(const MonthlyItemPtr& item, MonthlyBuyRetOpts options);

    void autoNoticeMontylyUserExpire();
    void doNoticeMontylyUserExpire(bool noBeans);

    PLVPurchaseManager& localPurchaseManager();

    ImageView* m_crownImageView = nullptr;
    View* m_monthlyPrivilegeView = nullptr;
    Label* m_monthlyStatusLabel = nullptr;
    Label* m_effectiveDateLabel = nullptr;
    PLVPopSpringButton* m_monthPayButton = nullptr;
    PLVPopSpringButton* m_seeMonthlyBooksButton = nullptr;
    Spinner* m_monthPayButtonIndicator = nullptr;
    bool m_updatingMonthly = false;
    qint64 m_probationTime = 0;
    QPointer<PLVPurchaseManager> m_localPurchaseManager;
};

} // namespace pelio
