#pragma once

#include "App/Shared/Base/PLVUIViewController.h"

namespace pelio {

class PLVOpenBookAnimationView;

// The bookshelf tab.
class PLVBookShelfRootViewController : public PLVUIViewController {
public:
    void refreshBookShelf() {}
    void autoExitEditMode() {}

    // Hands over the view that opens the tapped book, or closes the reader into the recent book's cover. May be null.
    PLVOpenBookAnimationView* useAnimateView(bool /*forClose*/) { return nullptr; }
    // That view has served and is gone.
    void releaseAnimateView(bool /*showsRecentCover*/) {}
};

} // namespace pelio
