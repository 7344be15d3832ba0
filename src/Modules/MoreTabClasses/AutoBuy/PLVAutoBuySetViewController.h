#pragma once

#include "Modules/MoreTabClasses/AutoBuy/PLVAutoBuySetCell.h"
#include "Platform/Ui/TableView.h"
#include "Shared/Base/PLVUIViewController.h"

namespace pelio {

// The shelf books whose chapters are bought as the pages turn, with what has been spent on each, and a way to turn
// that off book by book. The figures come from the spending server's buy records.
class PLVAutoBuySetViewController : public PLVUIViewController, private TableSource, private PLVAutoBuySetCellDelegate {
public:
    ~PLVAutoBuySetViewController() override;

    const BookList& dataSource() const { return m_dataSource; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    int rowCount(TableView&, int) override { return static_cast<int>(m_dataSource.size()); }
    TableViewCell* cellForRow(TableView& table, IndexPath path) override;
    std::optional<double> rowHeight(TableView&, IndexPath) override { return PLVAutoBuySetCell::kRowHeight; }
    std::optional<double> headerHeight(TableView&, int section) override { return section == 0 ? 8 : 0; }
    std::optional<double> footerHeight(TableView&, int) override { return 0; }

    void autoBuyCloseAction(const BookPtr& book) override;
    void closeAutoBuy(const QString& bookId);

    // The books with auto-buy on that this edition sells.
    void loadAutoBuyBooks();
    void requestBuyRecords();
    void updateEmptyState();
    void reload();
    void buildNullView();

    TableView* m_mainTable = nullptr;
    View* m_nullView = nullptr;
    BookList m_dataSource;
};

} // namespace pelio
