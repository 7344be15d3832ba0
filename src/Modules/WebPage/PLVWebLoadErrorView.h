#pragma once

#include "Platform/Ui/View.h"

namespace pelio {

// Covers a page that could not be loaded, and offers to try again.
class PLVWebLoadErrorView : public View {
public:
    explicit PLVWebLoadErrorView(std::function<void()> retry);
};

} // namespace pelio
