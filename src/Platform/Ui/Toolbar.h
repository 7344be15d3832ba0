#pragma once

#include "Platform/Ui/View.h"

namespace pelio {

// The ground of a bar: a tint over an almost white background that lets a little of what lies behind shine through.
class Toolbar : public View {
public:
    explicit Toolbar(const QRectF& frame = {});

    QColor barTintColor() const { return m_tint->backgroundColor(); }
    void setBarTintColor(const QColor& color); // can be animated
    void setTranslucent(bool translucent);     // on at first

private:
    View* m_tint;
};

} // namespace pelio
