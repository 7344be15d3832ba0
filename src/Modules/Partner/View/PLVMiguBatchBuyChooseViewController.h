#pragma once

#include "Modules/Purchase/PurchasePanels.h"
#include "Platform/Ui/TableView.h"
#include "Shared/Base/PLVUIViewController.h"

namespace pelio {

class Label;

// Hears the partner batch chooser. Both calls may be left out.
class MiguBatchBuyChooseDelegate {
public:
    virtual ~MiguBatchBuyChooseDelegate() = default;
    // 0 this chapter, 1 the next ten, 2 the next twenty.
    virtual void chooseBatchBuyResult(int /*result*/) {}
    // The reader touched the dimmed area outside the sheet.
    virtual void hideMiguBatchChooseView() {}
};

// A bottom sheet that offers the partner's three sizes of a purchase: this chapter, the next ten and the next twenty,
// each with its price in partner coupons. A size is offered only when the partner sent both its link and its label.
// It buys nothing and closes nothing itself: the host slides the sheet in and out and acts on the choice.
class PLVMiguBatchBuyChooseViewController : public PLVUIViewController, public TableSource {
public:
    static constexpr double kViewHeight = 246;
    static constexpr double kRowHeight = 44;
    static constexpr int kChapter = 0;
    static constexpr int kTen = 1;
    static constexpr int kTwenty = 2;

    PLVMiguBatchBuyChooseViewController();
    ~PLVMiguBatchBuyChooseViewController() override;

    static double viewHeight() { return kViewHeight; }

    bool isNight = false;
    QString buyTenURL;
    double buyTenPrice = 0;
    QString buyTenMsg;
    QString buyTwentyTURL;
    double buyTwentyPrice = 0;
    QString buyTwentyMsg;
    double currentPrice = 0;
    WeakDelegate<MiguBatchBuyChooseDelegate> delegate;

    void updateStyleWithNightMode(bool night);

    // Starts just below the screen, for the host to slide up.
    View* baseView() const { return m_baseView; }
    TableView* batchChooseTableView() const { return m_tableView; }
    Label* titleLabel() const { return m_titleLabel; }
    // The rows that the options give, in the order shown.
    QList<int> options() const;

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;

    // TableSource
    int rowCount(TableView& table, int section) override;
    TableViewCell* cellForRow(TableView& table, IndexPath path) override;
    std::optional<double> rowHeight(TableView& table, IndexPath path) override;

private:
    bool hasTen() const { return !buyTenURL.isEmpty() && !buyTenMsg.isEmpty(); }
    bool hasTwenty() const { return !buyTwentyTURL.isEmpty() && !buyTwentyMsg.isEmpty(); }
    void didSelectRow(int row);
    void applyColors();

    View* m_baseView = nullptr;
    TableView* m_tableView = nullptr;
    Label* m_titleLabel = nullptr;
    View* m_sepLine1Label = nullptr;
    QColor m_cellBackgroundColor;
    QColor m_cellTextColor;
    QColor m_detailTextColor;
    QColor m_backgroundColor;
    int m_rowCount = 0;
};

} // namespace pelio
