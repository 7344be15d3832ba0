#pragma once

#include "Platform/Ui/TableView.h"
#include "Shared/Base/PLVUIViewController.h"

namespace pelio {

class Switch;

// The settings: the two switches of the user, the state of notifications, the cache and, for a logged-in user, the way
// out of the account. The rows that lead to features not in this build are left out.
class PLVSettingViewController : public PLVUIViewController, private TableSource {
public:
    enum class Row {
        SyncBookMarksWWAN,
        AutoMonthly,
        AutoBuy,
        Notifications,
        PreferSelect,
        WifiAutoDownload,
        Cache,
        Logout
    };

    ~PLVSettingViewController() override;

    // What shows now, section by section.
    QList<QList<Row>> rows() const;

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    int sectionCount(TableView&) override { return static_cast<int>(m_rows.size()); }
    int rowCount(TableView&, int section) override { return static_cast<int>(m_rows.value(section).size()); }
    TableViewCell* cellForRow(TableView& table, IndexPath path) override;
    std::optional<double> headerHeight(TableView& table, int section) override;
    QString footerTitle(TableView& table, int section) override;

    void reloadTable();
    TableViewCell* switchCell(const QString& titleKey, bool on, std::function<void(Switch&, bool)> changed);
    void didSelectRow(IndexPath path);

    void setMonthSwitch(Switch& monthSwitch, bool on);
    void clearCacheAction();
    void clearCache();
    void clearCacheSuccess();
    void logoutAction();

    TableView* m_settingTable = nullptr;
    QList<QList<Row>> m_rows;
};

} // namespace pelio
