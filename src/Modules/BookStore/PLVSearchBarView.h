#pragma once

#include "Platform/Ui/TextField.h"

namespace pelio {

// The store's search bar. Its field is named "store.search".
class PLVSearchBarView : public View {
public:
    explicit PLVSearchBarView(const QRectF& frame);

    TextField* textField() const { return m_textField; }
    // Narrows the field, or widens it again.
    void setLeavesRoomForCancel(bool leaves);

private:
    TextField* m_textField;
};

} // namespace pelio
