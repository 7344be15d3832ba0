#pragma once

#include "Platform/System/Clock.h"
#include "Platform/Ui/View.h"

namespace pelio {

class ScrollView;

// The thin bar at a scroll view's right edge that tells where in the content the user is.
class ScrollIndicator : public View {
public:
    ScrollIndicator();

    void follow(const ScrollView& scrollView);
    void flash(); // shows it, to fade a moment later

private:
    Timer m_fade;
};

} // namespace pelio
