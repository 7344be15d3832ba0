#pragma once

#include "Platform/Ui/ImageView.h"

namespace pelio {

enum class FloatNewMark { None = 0, Dot = 1, NewTag = 2 };

// The small red mark that points out something new.
class PLVFloatNewMarkView : public ImageView {
public:
    PLVFloatNewMarkView(FloatNewMark type, QPointF origin);

    FloatNewMark type() const { return m_type; }
    void setType(FloatNewMark type) { m_type = type; } // keeps the picture and frame
    // A new type brings its picture; one without a picture keeps the last. The frame takes the picture's size.
    void setType(FloatNewMark type, QPointF origin);

private:
    FloatNewMark m_type = FloatNewMark::None;
};

// Any view can carry one mark, at a point of its own coordinates.
void showFloatNewMark(View* view, FloatNewMark type, QPointF origin);
void hideFloatNewMark(View* view);
PLVFloatNewMarkView* floatNewMarkOf(const View* view); // shown or hidden; null before the first showing

} // namespace pelio
