#pragma once

#include "Platform/Ui/View.h"

namespace pelio {

// What is not set for a state is taken from Normal (for SelectedHighlighted, from Selected first).
enum class ControlState { Normal, Highlighted, Disabled, Selected, SelectedHighlighted };

// A view that is pressed: the base of buttons and the like. While disabled (`setEnabled`) it swallows touches.
class Control : public View {
    Q_OBJECT

public:
    explicit Control(const QRectF& frame = {});

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; } // while a finger is on it
    void setHighlighted(bool highlighted);

    // Connects to `clicked` for as long as the control lives. Use `connect` where the receiver may go first.
    void onClick(std::function<void()> action);

signals:
    void touchDown();
    void dragEntered();
    void dragExited();
    void clicked(); // the finger was lifted inside
    void touchUpOutside();
    void touchWasCancelled();

protected:
    virtual void controlStateChanged() {} // enabled, selected or highlighted

    void touchBegan(const Touch& touch) override;
    void touchMoved(const Touch& touch) override;
    void touchEnded(const Touch& touch) override;
    void touchCancelled(const Touch& touch) override;
    bool allowsGesture(const Gesture& gesture) const override;

private:
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_tracking = false;
    bool m_fingerInside = false;
};

} // namespace pelio
