#pragma once

#include "Platform/Ui/Button.h"

namespace pelio {

class Spinner;

// The app's button: it shrinks a little under the finger and springs back.
class PLVPopSpringButton : public Button {
public:
    enum class SelectedStyle { Busy = 0 };

    explicit PLVPopSpringButton(const QRectF& frame = {});

    // One pulse. The completion gets true, also when the pulse was cut short.
    void bigTwinke(std::function<void(bool)> completion = {});

    // Shows a spinner in place of the title. To end that, stop `watingTip` and give the title label its alpha back.
    void selectedStyleWithType(SelectedStyle style = SelectedStyle::Busy);
    Spinner* watingTip();

protected:
    virtual void popAnimationTouchDown();
    virtual void popAnimationTouchUp();
    virtual void popAnimationDefault();

private:
    void replaceScaleAnimation(const QString& key, const Animation& animation);

    Spinner* m_watingTip = nullptr;
};

} // namespace pelio
