#pragma once

#include "Platform/Ui/ViewController.h"
#include "Reader/Controls/NVKCoverEventView.h"

namespace pelio {

// Carries a panel as wide as the screen over the page. It starts just below the screen, for its host to slide in.
class SheetViewController : public ViewController {
public:
    View* sheet() const { return m_sheet; }

protected:
    SheetViewController(const QString& name, double height) {
        setView(new NVKCoverEventView(screenBounds()));
        m_sheet = view()->add<View>(QRectF(0, screenHeight(), screenWidth(), height));
        m_sheet->setName(name);
    }

private:
    View* m_sheet;
};

} // namespace pelio
