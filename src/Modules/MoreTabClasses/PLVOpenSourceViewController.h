#pragma once

#include "Platform/Ui/TableView.h"
#include "Shared/Base/PLVUIViewController.h"

#include <QList>
#include <QPair>

namespace pelio {

// The open-source components that the app is built on, one section each, in the order of the licence file.
class PLVOpenSourceViewController : public PLVUIViewController, private TableSource {
public:
    using Licence = QPair<QString, QString>; // name, text (empty when the file holds no text for it)

    // Nothing when the file is missing or holds no dictionary.
    static std::optional<QList<Licence>> readLicences(const QString& path);

    ~PLVOpenSourceViewController() override;

protected:
    void viewDidLoad() override;

private:
    int sectionCount(TableView&) override { return static_cast<int>(m_licences.size()); }
    int rowCount(TableView&, int) override { return 1; }
    TableViewCell* cellForRow(TableView& table, IndexPath path) override;
    std::optional<double> rowHeight(TableView& table, IndexPath path) override;
    View* headerView(TableView& table, int section) override;

    View* makeTableHeader() const;

    TableView* m_tableView = nullptr;
    QList<Licence> m_licences;
};

} // namespace pelio
