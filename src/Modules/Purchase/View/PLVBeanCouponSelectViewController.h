#pragma once

#include "Modules/Purchase/PurchasePanels.h"
#include "Modules/Purchase/View/PLVBuyDisplayMode.h"
#include "Platform/Ui/TableView.h"

namespace pelio {

class ImageView;
class Label;
class Spinner;

// The slide-up chooser of a coupon for a purchase: a no-coupon row, then every coupon it was given, with a mark on
// the chosen one. It shows a spinner while the coupons are on their way and a notice when there are none. It changes
// no price: it reports the chosen id (CouponId::kDeclined for the no-coupon row) to its delegate.
class PLVBeanCouponSelectViewController : public PLVBeanCouponSelectPanel, public TableSource {
public:
    static constexpr double minContentViewHeight = 336;
    static constexpr double maxContentViewHeight = 392;

    PLVBeanCouponSelectViewController();
    ~PLVBeanCouponSelectViewController() override;

    void setDelegate(WeakDelegate<PLVBeanCouponSelectViewControllerDelegate> delegate) override {
        m_delegate = delegate;
    }
    void configureWithType(int type, const QList<BeanCouponPtr>& coupons, qint64 selectedId, bool loading) override;
    void configDisplayMode(bool night) override;

    qint64 dataSelectedID() const { return m_dataSelectedID; }
    TableView* tableView() const { return m_tableView; }

protected:
    void initBaseVars() override;
    void initContentView() override;
    void backButtonClickAction() override;
    void spaceSingleTouchAction() override;

    int sectionCount(TableView& table) override;
    int rowCount(TableView& table, int section) override;
    TableViewCell* cellForRow(TableView& table, IndexPath path) override;
    std::optional<double> rowHeight(TableView& table, IndexPath path) override;

private:
    void initNoCouponView();
    void initLoadingView();
    void initTableView();
    void autoShowViews();
    void setTableContentHeight();
    void updateNoCouponViewDisplayMode();
    void didSelectRow(int row);
    void report(int result);

    QList<BeanCouponPtr> m_beanArray;
    qint64 m_dataSelectedID = CouponId::kNone;
    bool m_isShowLoading = false;
    int m_type = kTypePurchase;
    TableView* m_tableView = nullptr;
    View* m_noCouponView = nullptr;
    View* m_loadingCouponView = nullptr;
    Label* m_noCouponTitleLabel = nullptr;
    Label* m_noCouponNoticeLabel = nullptr;
    ImageView* m_noCouponImageView = nullptr;
    Spinner* m_waitingTip = nullptr;
    DisplayModePtr m_displayMode;
    WeakDelegate<PLVBeanCouponSelectViewControllerDelegate> m_delegate;
};

} // namespace pelio
