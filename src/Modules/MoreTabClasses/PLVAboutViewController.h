#pragma once

#include "Shared/Base/PLVUIViewController.h"

namespace pelio {

// The app's logo and version, the way to the licences, and where to find us.
class PLVAboutViewController : public PLVUIViewController {
protected:
    void loadView() override;

private:
    void initDetailView();
    void openSourceAction();
};

} // namespace pelio
