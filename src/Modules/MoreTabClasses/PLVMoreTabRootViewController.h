#pragma once

#include "App/Shared/Base/PLVUIViewController.h"

namespace pelio {

// The mine tab.
class PLVMoreTabRootViewController : public PLVUIViewController {
public:
    void didSelectedMoreTab() {}
    void gotoFeedBackViewController(bool /*animated*/) {}
};

} // namespace pelio
