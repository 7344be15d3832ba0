#pragma once

#include "Platform/Ui/View.h"

namespace pelio {

// One screen sliding sideways over another, which gives way a little and darkens. Both are subviews of the container,
// the front one above. It deletes itself when it has finished.
class NavigationSlide : public QObject {
public:
    NavigationSlide(View* container, View* back, View* front);

    // 1: the front screen covers the other; 0: it has left to the right.
    void setCoverage(double coverage);
    void runTo(double coverage);

    void setEnding(std::function<void()> ending) { m_ending = std::move(ending); }
    // Puts both screens back in their places, now, and runs the ending.
    void finish();

private:
    QPointer<View> m_back;
    QPointer<View> m_front;
    View* m_shade;
    View* m_edge;
    std::function<void()> m_ending;
    bool m_finished = false;
};

} // namespace pelio
