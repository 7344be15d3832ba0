#pragma once

#include "Platform/Ui/Cell.h"
#include "Platform/Ui/ScrollView.h"

#include <map>
#include <set>
#include <typeinfo>

namespace pelio {

// Where an entry lies in the content.
struct CellPlacement {
    IndexPath path;
    QRectF frame;
    double scale = 1;
};

// What tables and collections share: cells exist only for the entries in sight, and a tap selects an entry.
// The source is first asked when the list enters a window or is asked about its entries.
class ListView : public ScrollView {
    Q_OBJECT

public:
    // For the source: a cell of this class that is out of use, or a new one made from the arguments.
    template <class T, class... Arguments>
    T* dequeue(Arguments&&... arguments) {
        return dequeueAs<T>({}, std::forward<Arguments>(arguments)...);
    }
    // The same, for cells of one class that must not stand in for each other.
    template <class T, class... Arguments>
    T* dequeueAs(const QString& identifier, Arguments&&... arguments) {
        const QString key = QLatin1String(typeid(T).name()) + identifier;
        Cell* cell = takeSpareCell(key);
        if (!cell)
            cell = adopt(new T(std::forward<Arguments>(arguments)...), key);
        return static_cast<T*>(cell);
    }

    // Asks the source for everything again, at once, and clears the selection. Call it whenever a count has changed.
    void reloadData();
    // Asks for these entries' cells again; counts and sizes must be as they were.
    void reloadCells(const QList<IndexPath>& paths);

    int numberOfSections();
    int numberOfRows(int section); // 0 for a section that does not exist
    bool hasEntry(IndexPath path);
    QRectF rectForEntry(IndexPath path);

    Cell* cellAt(IndexPath path); // null while it is out of sight
    QList<Cell*> visibleCells();  // in the order of their entries
    std::optional<IndexPath> indexPathOf(const View* cellOrDescendant) const;
    std::optional<IndexPath> indexPathAt(QPointF point); // in the content, as `gesture.locationIn(list)` gives it

    enum class ScrollPosition { Nearest, Top, Middle, Bottom };
    // Ignores an entry that does not exist.
    void scrollToEntry(IndexPath path, ScrollPosition position, bool animated = false);

    void setAllowsSelection(bool allows) { m_allowsSelection = allows; }
    // A tap on a selected entry then deselects it. Otherwise every tap is reported by `didSelect`.
    void setAllowsMultipleSelection(bool allows) { m_allowsMultipleSelection = allows; }
    QList<IndexPath> selectedPaths() const { return {m_selection.begin(), m_selection.end()}; }
    // For a control in a cell that stands for the whole entry: its tap counts as a tap on that entry.
    void tapEntryOf(const View* cellOrDescendant);
    // These send no signal.
    void select(IndexPath path);
    void deselect(IndexPath path, bool animated = false);
    void clearSelection(bool animated = false);

signals:
    void didSelect(pelio::IndexPath path);
    void didDeselect(pelio::IndexPath path);

protected:
    explicit ListView(const QRectF& frame);

    // The number of entries of each section.
    virtual QList<int> countEntries() = 0;
    // Works out where everything lies and gives the content's size.
    virtual QSizeF measure(const QList<int>& counts) = 0;
    virtual QList<CellPlacement> placementsIn(const QRectF& rect) const = 0;
    virtual QRectF frameOf(IndexPath path) const = 0;
    virtual Cell* makeCell(IndexPath path) = 0;
    virtual void didPlaceCells(const QRectF& /*rect*/) {}

    void loadIfNeeded();
    void invalidate(); // the source has changed, and may not be ready to be asked just yet
    // Measures again but keeps the cells; does nothing before the first load.
    void remeasure();
    // Takes over the source's new counts after it has lost these entries. Their cells fade and the rest close up.
    void removeEntries(QList<IndexPath> paths, QObject* owner, std::function<void()> completion);
    const std::map<IndexPath, QPointer<Cell>>& shownCells() const { return m_cells; }

    void visibleRectChanged() override;
    void layoutSubviews() override;
    void touchBegan(const Touch& touch) override;
    void touchMoved(const Touch& touch) override;
    void touchEnded(const Touch& touch) override;
    void touchCancelled(const Touch& touch) override;

private:
    Cell* takeSpareCell(const QString& key);
    Cell* adopt(Cell* cell, const QString& key);
    void recycle(Cell* cell);
    void placeCells();
    void showCell(const CellPlacement& placement);
    void place(Cell& cell, const CellPlacement& placement);
    void finishUpdate();
    Cell* shownCell(IndexPath path) const;
    void endPress();
    void tapped(IndexPath path);

    QList<int> m_counts;
    std::map<IndexPath, QPointer<Cell>> m_cells;
    QHash<QString, QList<QPointer<Cell>>> m_spareCells;
    QRectF m_coveredRect;
    QSizeF m_measuredSize;
    QSizeF m_wantedCellSize;
    bool m_loaded = false;
    bool m_updating = false;
    bool m_reloadWanted = false;

    std::set<IndexPath> m_selection;
    std::optional<IndexPath> m_pressed;
    Timer m_highlightWait;
    bool m_allowsSelection = true;
    bool m_allowsMultipleSelection = false;
};

} // namespace pelio
