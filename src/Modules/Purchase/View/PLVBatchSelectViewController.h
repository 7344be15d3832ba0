#pragma once

#include "Modules/Purchase/PurchasePanels.h"
#include "Modules/Purchase/View/PLVBuyDisplayMode.h"
#include "Platform/Ui/TableView.h"

namespace pelio {

// The slide-up chooser of how many chapters to buy: the recommended batch, the chapter alone and the server's
// batches, with the chosen one checked. It reports the choice, or that it was closed, to its delegate and leaves the
// rest to the coordinator.
class PLVBatchSelectViewController : public PLVBatchSelectPanel, public TableSource {
public:
    static constexpr double minContentViewHeight = 336;
    static constexpr double maxContentViewHeight = 392;
    static constexpr double kListHeight = 310;
    static constexpr double kListInset = 35;
    static constexpr double kMatchedRowHeight = 123;

    PLVBatchSelectViewController();
    ~PLVBatchSelectViewController() override;

    void setDelegate(WeakDelegate<PLVBatchSelectViewControllerDelegate> delegate) override { m_delegate = delegate; }
    void configureDataModel(const BatchBuyPtr& model, qint64 selectedIndex) override;
    void setMiguMode(bool partner) override { m_miguMode = partner; }
    void configDisplayMode(bool night) override;

    // Reports the current choice with a result; with nothing chosen that is the chapter alone.
    void batchSelectResult(int result);

    qint64 dataSelectedIndex() const { return m_dataSelectedIndex; }
    qint64 dataSelectedBeanId() const { return m_dataSelectedBeanId; }
    const QList<BatchItemPtr>& dataArray() const { return m_dataArray; }
    bool hasMatchedList() const { return m_hasMatchedList; }
    TableView* tableView() const { return m_tableView; }
    const DisplayModePtr& displayMode() const { return m_displayMode; }

protected:
    void initBaseVars() override;
    void initContentView() override;
    void backButtonClickAction() override { batchSelectResult(kChooserChose); }
    void spaceSingleTouchAction() override { batchSelectResult(kChooserClosed); }

    int rowCount(TableView& table, int section) override;
    TableViewCell* cellForRow(TableView& table, IndexPath path) override;
    std::optional<double> rowHeight(TableView& table, IndexPath path) override;

private:
    void initTableView();
    void setTableContentHeight();
    void didSelectRow(int row);
    void adaptDisplayModeForContent();

    BatchBuyPtr m_dataInfoModel;
    qint64 m_dataSelectedIndex = BatchIndex::kNoneChosen;
    qint64 m_dataSelectedBeanId = -1;
    QList<BatchItemPtr> m_dataArray;
    bool m_hasMatchedList = false;
    bool m_miguMode = false;
    TableView* m_tableView = nullptr;
    DisplayModePtr m_displayMode;
    WeakDelegate<PLVBatchSelectViewControllerDelegate> m_delegate;
};

} // namespace pelio
