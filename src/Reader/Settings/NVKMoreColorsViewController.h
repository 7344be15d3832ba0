#pragma once

#include "Reader/Settings/SheetViewController.h"

namespace pelio {

class EKOThemeManager;

// The colours panel: all ten day styles, in two rows.
class NVKMoreColorsViewController : public SheetViewController {
public:
    explicit NVKMoreColorsViewController(EKOThemeManager& theme);
};

} // namespace pelio
