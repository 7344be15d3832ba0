#pragma once

#include "Platform/Ui/Control.h"

#include <QImage>
#include <map>

namespace pelio {

class ImageView;

// A value from 0 to 1, set by dragging a thumb along a track. A touch beside the thumb brings it there. `touchDown`
// comes before the first change.
class Slider : public Control {
    Q_OBJECT

public:
    explicit Slider(const QRectF& frame = {});

    double value() const { return m_value; }
    void setValue(double value); // sends no signal
    bool isSliding() const { return m_grip.has_value(); }

    // A null picture for Normal is a white knob. A state without a picture of its own shows the Normal one; the
    // thumb is Highlighted while a finger holds it.
    void setThumbImage(const QImage& image, ControlState state = ControlState::Normal);
    void setMinimumTrackColor(const QColor& color);
    void setMaximumTrackColor(const QColor& color);

signals:
    void valueChanged(double value); // by the user, all along the way
    void slidingEnded();             // once for each `touchDown`, wherever and however the touch ends

protected:
    // Where the thumb of this size stands for a value: centred on the track's middle line, its middle going from half a
    // thumb after the track's start to half a thumb before its end. Touches take what this gives as the thumb.
    virtual QRectF thumbRect(const QRectF& track, double value, QSizeF thumb) const;

    void layoutSubviews() override;
    void controlStateChanged() override;
    void touchBegan(const Touch& touch) override;
    void touchMoved(const Touch& touch) override;
    void touchEnded(const Touch& touch) override;
    void touchCancelled(const Touch& touch) override;
    bool allowsGesture(const Gesture&) const override { return false; }

private:
    void showThumb();
    void slideTo(double x);
    void endSliding();

    View* m_maximumTrack = nullptr;
    View* m_minimumTrack = nullptr;
    ImageView* m_thumb = nullptr;
    std::map<ControlState, QImage> m_thumbImages;
    double m_value = 0;
    std::optional<double> m_grip; // how far right of the thumb's middle the finger holds it
};

} // namespace pelio
