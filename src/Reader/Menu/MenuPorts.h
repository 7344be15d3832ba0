#pragma once

#include <QPointF>
#include <QRectF>

#include <functional>

namespace pelio {

class View;

// Port: reading aloud, as the menu sees it. While it is unconnected the top panel has no button for it.
class MenuAudioBook {
public:
    virtual ~MenuAudioBook() = default;

    virtual void performActionForPlayAudioBookButton() {}

    // The bubble that points at the button, unless it has been shown to its end before. It covers the host, so the
    // first touch only takes it away. `finished` runs when the bubble has gone by itself or through `hideTipView`.
    virtual void showTipView(View& /*host*/, QPointF /*arrow*/, std::function<void()> /*finished*/) {}
    virtual void hideTipView() {}
};

// Port: the purchase panels, which share the reading screen with the menu.
class MenuPurchases {
public:
    virtual ~MenuPurchases() = default;

    // False just after a purchase flow has opened.
    virtual bool canDoAutoShow() { return true; }
    virtual void hideAllViews() {}
};

} // namespace pelio
