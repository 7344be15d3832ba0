#pragma once

#include "Platform/Ui/TableViewCell.h"

namespace pelio {

// A row whose content can shrink under the finger and spring back.
class PLVTableViewCommonCell : public TableViewCell {
public:
    bool shouldPop() const { return m_shouldPop; }
    void setShouldPop(bool pops) { m_shouldPop = pops; }

    // What shrinks: made on first use, at the cell's size. A subclass fills it and adds it to the content view.
    View* bgView();
    void setBgView(View* view) { m_bgView = view; }

protected:
    void touchBegan(const Touch& touch) override;
    void touchEnded(const Touch& touch) override;
    void touchCancelled(const Touch& touch) override;

private:
    void play(const Animation& animation);

    QPointer<View> m_bgView;
    bool m_shouldPop = false;
};

} // namespace pelio
