#pragma once

#include "Platform/Ui/ListView.h"
#include "Platform/Ui/TableViewCell.h"

namespace pelio {

class TableView;

// What a table shows. A height that is not given is the table's own setting.
class TableSource {
public:
    virtual ~TableSource() = default;

    virtual int sectionCount(TableView&) { return 1; }
    virtual int rowCount(TableView& table, int section) = 0;
    // From `table.dequeue<MyCell>()`, which already has the row's size. A cell made with `new` is deleted when it
    // scrolls away, unless it has a QObject parent: then the source keeps it and may hand it over again.
    virtual TableViewCell* cellForRow(TableView& table, IndexPath path) = 0;
    virtual std::optional<double> rowHeight(TableView&, IndexPath) { return {}; }

    virtual std::optional<double> headerHeight(TableView&, int /*section*/) { return {}; }
    virtual std::optional<double> footerHeight(TableView&, int /*section*/) { return {}; }
    // A new view, asked for once at each reload. The table sets its frame and discards it.
    virtual View* headerView(TableView&, int /*section*/) { return nullptr; }
    virtual View* footerView(TableView&, int /*section*/) { return nullptr; }
    // A small grey note under the section, where there is no footer view. The footer grows to hold it.
    virtual QString footerTitle(TableView&, int /*section*/) { return {}; }
};

// Plain: white, and a section's header stays at the top while the section passes. Grouped: sections stand apart on
// grey, each between two full lines.
enum class TableStyle { Plain, Grouped };

// Rows in sections.
//
//     m_table = view()->add<TableView>(frame, TableStyle::Grouped);
//     m_table->setSource(this);
//     connect(m_table, &TableView::didSelect, this, [this](IndexPath path) { m_table->deselect(path, true); ... });
class TableView : public ListView {
public:
    explicit TableView(const QRectF& frame = {}, TableStyle style = TableStyle::Plain);

    void setSource(TableSource* source); // not owned

    void setRowHeight(double height);           // 44 at first
    void setSectionHeaderHeight(double height); // 0 at first; 18 when grouped
    void setSectionFooterHeight(double height); // the same

    // Above the first section and below the last, as wide as the table and at their own height. The one before is
    // discarded; set the same one again after changing its height.
    View* tableHeaderView() const { return m_tableHeader; }
    void setTableHeaderView(View* view);
    View* tableFooterView() const { return m_tableFooter; }
    void setTableFooterView(View* view);

    // Lines lie only under rows that exist. Transparent draws none.
    void setSeparatorColor(const QColor& color);
    void setSeparatorInset(const QMarginsF& inset); // 15 at the left at first

protected:
    QList<int> countEntries() override;
    QSizeF measure(const QList<int>& counts) override;
    QList<CellPlacement> placementsIn(const QRectF& rect) const override;
    QRectF frameOf(IndexPath path) const override;
    Cell* makeCell(IndexPath path) override;
    void didPlaceCells(const QRectF& rect) override;

private:
    struct Section {
        double top = 0;
        QList<double> rowEdges; // the top of each row, and the bottom of the last
        QPointer<View> header;
        QPointer<View> footer;
        QPointer<View> topLine;
    };

    double measureSection(int index, int rows, double top);
    void updateSeparators();
    void showSeparator(TableViewCell& cell, IndexPath path) const;
    void replace(QPointer<View>& slot, View* view);

    TableStyle m_style;
    TableSource* m_source = nullptr;
    QList<Section> m_sections;
    QPointer<View> m_tableHeader;
    QPointer<View> m_tableFooter;
    double m_rowHeight = 44;
    double m_headerHeight = 0;
    double m_footerHeight = 0;
    QColor m_separatorColor{0xe2, 0xe2, 0xe2};
    QMarginsF m_separatorInset{15, 0, 0, 0};
};

} // namespace pelio
