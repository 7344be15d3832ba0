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

    // The bubble that points at the button, unless it has been shown to its end before. The button's frame (in the
    // host's coordinates) stays open to taps, which start listening as ever. `finished` runs when the bubble has gone
    // by itself or through `hideTipView`.
    virtual void showTipView(View& /*host*/, QPointF /*arrow*/, const QRectF& /*button*/,
                             std::function<void()> /*finished*/) {}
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
