#pragma once

#include "Platform/Ui/Control.h"
#include "Platform/Ui/ImageView.h"

namespace pelio {

// On or off, by a tap or by sliding the knob. It is 51 by 31.
class Switch : public Control {
    Q_OBJECT

public:
    explicit Switch(QPointF origin = {});

    bool isOn() const { return m_on; }
    void setOn(bool on, bool animated = false); // sends no signal
    void setOnColor(const QColor& color);       // the accent at first
    void setOffColor(const QColor& color);
    QColor onColor() const { return m_onColor; }
    QColor offColor() const { return m_offColor; }
    // Drawn over the white knob; a null image gives the plain knob back.
    void setThumbImage(const QImage& image);
    QImage thumbImage() const;

signals:
    void toggled(bool on); // by the user

protected:
    void controlStateChanged() override;
    void touchMoved(const Touch& touch) override;
    void touchEnded(const Touch& touch) override;
    void touchCancelled(const Touch& touch) override;
    bool allowsGesture(const Gesture& gesture) const override;

private:
    void show(bool on, bool animated);

    View* m_track;
    View* m_knob;
    ImageView* m_thumb;
    QColor m_onColor;
    QColor m_offColor{0xe2, 0xe2, 0xe4};
    bool m_on = false;
    std::optional<bool> m_slidTo;
};

} // namespace pelio
