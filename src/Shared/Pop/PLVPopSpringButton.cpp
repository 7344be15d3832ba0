/*
 * Turns touch signals into scale changes, adds a pulse, and swaps the title for a spinner while
 * busy. The handlers connected in the constructor all go through replaceScaleAnimation, so each
 * new touch phase takes the scale over from the one before. The pulse uses one of the same keys
 * and is cut off by a touch as well. The busy state leaves the scale alone.
 */
#include "Shared/Pop/PLVPopSpringButton.h"

#include "Platform/Ui/Spinner.h"
#include "Shared/Pop/PLVPopUitl.h"

namespace pelio {

namespace {

constexpr auto kPressKey = "scaleAnim1";
constexpr auto kSpringKey = "scaleAnim2";
constexpr auto kResetKey = "layerScaleDefaultAnimation3";
constexpr double kPulseScale = 1.3;
constexpr Duration kFlash{40};

} // namespace

PLVPopSpringButton::PLVPopSpringButton(const QRectF& frame) : Button(frame) {
    connect(this, &Control::touchDown, this, &PLVPopSpringButton::popAnimationTouchDown);
    connect(this, &Control::dragEntered, this, &PLVPopSpringButton::popAnimationTouchDown);
    connect(this, &Control::clicked, this, &PLVPopSpringButton::popAnimationTouchUp);
    connect(this, &Control::dragExited, this, &PLVPopSpringButton::popAnimationDefault);
    connect(this, &Control::touchWasCancelled, this, &PLVPopSpringButton::popAnimationDefault);
}

void PLVPopSpringButton::popAnimationTouchDown() {
    replaceScaleAnimation(kPressKey, PLVPopUitl::PopAnimationScale94Animation());
}

void PLVPopSpringButton::popAnimationTouchUp() {
    replaceScaleAnimation(kSpringKey, PLVPopUitl::PopAnimationPressReleaseAnimation());
}

void PLVPopSpringButton::popAnimationDefault() {
    replaceScaleAnimation(kResetKey, PLVPopUitl::PopAnimationScaleDefaultAnimation());
}

// The three keys name rival animations of one property, so all of them go before the new one is
// added; otherwise a press still running under its own key would go on pulling at the scale.
void PLVPopSpringButton::replaceScaleAnimation(const QString& key, const Animation& animation) {
    for (const char* running : {kPressKey, kSpringKey, kResetKey})
        removeAnimation(running);
    addAnimation(key, animation);
}

void PLVPopSpringButton::bigTwinke(std::function<void(bool)> completion) {
    const auto done = [completion = std::move(completion)](bool) {
        if (completion)
            completion(true);
    };
    const auto springBack = [this, done](bool finished) {
        // Whatever cut the pulse short has taken the scale over.
        if (!finished)
            return done(false);
        // Starts at 1.3 because the 40 ms pulse has just ended there. The shared key lets the next
        // touch remove the spring.
        addAnimation(kSpringKey, {.property = Property::Scale,
                                  .from = kPulseScale,
                                  .to = 1,
                                  .spring = Spring::withFeel({.bounciness = 22, .speed = 20}),
                                  .completion = done});
    };
    replaceScaleAnimation(kSpringKey, {.property = Property::Scale,
                                       .to = kPulseScale,
                                       .duration = kFlash,
                                       .curve = Curve::Linear,
                                       .completion = springBack});
}

void PLVPopSpringButton::selectedStyleWithType(SelectedStyle style) {
    if (style != SelectedStyle::Busy)
        return;
    animate(
        kFlash, [this] { titleLabel()->setAlpha(0); }, this,
        [this](bool finished) {
            // Unfinished: the title was given back meanwhile.
            if (finished)
                watingTip()->startAnimating();
        });
}

// Built on the first call and reused after that. The spinner takes the title's colour at that
// moment, so a later colour change does not reach it.
Spinner* PLVPopSpringButton::watingTip() {
    if (!m_watingTip) {
        m_watingTip = add<Spinner>(Spinner::Style::White);
        m_watingTip->setColor(titleColor());
        m_watingTip->setCenter(bounds().center());
        m_watingTip->setAutoresizing(Flexible::Margins);
    }
    return m_watingTip;
}

} // namespace pelio
