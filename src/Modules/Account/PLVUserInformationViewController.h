#pragma once

#include "Platform/Ui/TableView.h"
#include "Shared/Base/PLVUIViewController.h"

namespace pelio {

// The current user's nickname, the way to a new password, and the user id, which a long press copies. Which rows
// there are is settled when the view loads. Pushed on the main navigation stack with a plain constructor.
class PLVUserInformationViewController : public PLVUIViewController, private TableSource {
public:
    // For the screens that this page leads to: pops `screen`'s stack back to the page, if that lies just above the
    // root.
    static void returnFrom(const ViewController& screen);

protected:
    void viewDidLoad() override;

private:
    enum class UserInfoCellType { NickNameCell = 1, PasswordCell = 2, IdCell = 3 };

    int sectionCount(TableView&) override { return static_cast<int>(m_cellTypes.size()); }
    int rowCount(TableView&, int) override { return 1; }
    TableViewCell* cellForRow(TableView& table, IndexPath path) override;
    std::optional<double> headerHeight(TableView& table, int section) override;
    View* footerView(TableView& table, int section) override;

    void initCellModels();
    void didSelectRow(IndexPath path);
    void confirmChange(const QString& textKey);
    static void copyUserId();

    QList<UserInfoCellType> m_cellTypes;
    TableView* m_mainTable = nullptr;
};

} // namespace pelio
