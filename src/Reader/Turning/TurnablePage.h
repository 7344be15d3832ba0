#pragma once

#include "Platform/Ui/ViewController.h"

namespace pelio {

// One side of a sheet in a PageViewController.
class TurnablePage : public ViewController {
    Q_OBJECT

signals:
    // A curling sheet is drawn from a picture of the page, which has to be taken anew.
    void lookChanged();
};

} // namespace pelio
