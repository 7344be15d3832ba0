#pragma once

#include "Modules/Purchase/PLVMonthlyModel.h"
#include "Modules/Purchase/View/PLVBuyDisplayMode.h"
#include "Platform/Ui/TableView.h"
#include "Shared/Base/PLVSlidePanelBaseViewController.h"

#include <functional>

namespace pelio {

// How the package chooser ends: a package was taken (a row or the back button), or it was closed by a tap outside.
enum class PLVMonthlyBatchSelectResult { Chose = 0, Closed = 1 };

// How the fetch of a book's membership offer ends. With Received the offer is valid; a refused identity asks the reader
// to sign in again; without a network nothing is sent.
enum class PLVGetMonthlyBatchInfoResult { Received = 0, Failed = 1, IdentityRefused = 2, NoNetwork = 3 };

// The slide-up chooser of a membership package: the four privileges (each opens the privileges page where it is told),
// a hint with the way to the rules, then the offer's packages with their months, price and gift, the chosen one
// checked. It reports the chosen package's index, or that it was closed.
class PLVMonthlyBatchSelectViewController : public PLVSlidePanelBaseViewController, public TableSource {
public:
    static constexpr double minContentViewHeight = 336;
    static constexpr double maxContentViewHeight = 392;
    static constexpr double kRowHeight = 48;
    // The privileges and the hint above the packages.
    static constexpr int topCellCount = 2;
    static constexpr double kTopRowsHeight = 135;
    // Room under the last package.
    static constexpr double kListBottom = 70;
    // The list's height before the offer's packages have measured it.
    static constexpr double kInitialTableHeight = 310;

    PLVMonthlyBatchSelectViewController();
    ~PLVMonthlyBatchSelectViewController() override;

    // Chose with the chosen index (the first package when none was), or Closed with it (-1 when none was). Without
    // an offer the index is -1.
    std::function<void(PLVMonthlyBatchSelectResult result, qint64 index)> delegate;

    // False without an offer, which is dropped; the list keeps the packages it showed.
    bool configureDataModel(const MonthlyPtr& model, qint64 selectedIndex);
    void configDisplayMode(bool night) override;

    qint64 dataSelectedIndex() const { return m_dataSelectedIndex; }
    TableView* tableView() const { return m_tableView; }

protected:
    void initBaseVars() override;
    void initContentView() override;
    void backButtonClickAction() override { batchSelectResult(PLVMonthlyBatchSelectResult::Chose); }
    void spaceSingleTouchAction() override { batchSelectResult(PLVMonthlyBatchSelectResult::Closed); }

    int rowCount(TableView& table, int section) override;
    TableViewCell* cellForRow(TableView& table, IndexPath path) override;
    std::optional<double> rowHeight(TableView& table, IndexPath path) override;

private:
    void batchSelectResult(PLVMonthlyBatchSelectResult result);
    void setTableContentHeight();
    void didSelectRow(int row);
    void updateTitle();
    void introduceCellClickWithType(int type);
    void ruleButtonClicked();

    MonthlyPtr m_dataInfoModel;
    qint64 m_dataSelectedIndex = -1;
    qint64 m_dataSelectedBeanId = CouponId::kNone;
    QList<MonthlyItemPtr> m_dataArray;
    TableView* m_tableView = nullptr;
    DisplayModePtr m_displayMode;
};

} // namespace pelio
