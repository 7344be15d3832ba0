#pragma once

#include "Platform/Ui/View.h"

#include <compare>

namespace pelio {

// A row of a table or an item of a collection.
struct IndexPath {
    int section = 0;
    int row = 0;

    auto operator<=>(const IndexPath&) const = default;
};

// What a list shows for one of its entries, and uses again for another once it has scrolled away. Its list sets its
// frame, at the latest right after the source has handed it over: place the subviews in `layoutSubviews`.
class Cell : public View {
public:
    explicit Cell(const QRectF& frame = {}) : View(frame) {}

    bool isHighlighted() const { return m_highlighted; } // while a finger rests on it
    void setHighlighted(bool highlighted);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected, bool animated = false); // only the look: the list keeps the selection

protected:
    virtual void prepareForReuse() {}
    virtual void cellStateChanged(bool /*animated*/) {} // highlighted or selected

private:
    friend class ListView;

    QString m_reuseKey;
    QRectF m_placedFrame; // as the list last set them
    double m_placedScale = 1;
    bool m_highlighted = false;
    bool m_selected = false;
};

} // namespace pelio
