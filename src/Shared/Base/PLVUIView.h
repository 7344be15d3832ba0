#pragma once

#include "Platform/Ui/View.h"

namespace pelio {

// The base of the app's own views.
class PLVUIView : public View {
public:
    explicit PLVUIView(const QRectF& frame = {}, int tag = 0) : View(frame) { setTag(tag); }
};

} // namespace pelio
