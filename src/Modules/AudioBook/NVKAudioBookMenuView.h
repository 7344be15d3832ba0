#pragma once

#include "Modules/AudioBook/AudioBookTypes.h"
#include "Platform/System/Clock.h"
#include "Platform/Ui/View.h"

#include <QList>

namespace pelio {

class EKOButton;
class EKOImageView;
class EKOSlider;
class EKOThemeManager;
class ScrollView;

// What the panel's controls ask of whoever owns it. Every call is optional.
class NVKAudioBookMenuViewDelegate {
public:
    virtual ~NVKAudioBookMenuViewDelegate() = default;

    virtual void audioBookExit() {}
    virtual void audioBookPlayPause() {}
    virtual void audioBookNextChapter() {}
    virtual void audioBookLastChapter() {}
    // The last index is the entry for more voices.
    virtual void audioBookSelectLanguageIndex(qint64 /*index*/) {}
    virtual void audioBookSelectPlaySpeed(qint64 /*speed*/) {}
    virtual void audioBookTimeSetting() {}
};

// The panel at the bottom of the screen while a book is read aloud: chapters, play and pause, seven speed gears, the
// voices, the sleep timer and the way out. It holds no playing logic; its owner feeds it the state.
class NVKAudioBookMenuView : public View {
public:
    static constexpr double kHeight = 225;
    static constexpr int kGearCount = 7;

    NVKAudioBookMenuView(const QRectF& frame, const EKOThemeManager& theme, NVKAudioBookMenuViewDelegate& delegate);

    // The gear of a speed from 0 to 100, and the speed that a gear sends. A speed outside 0 to 100 is gear 4.
    static int getSpeedGear(double speed);
    static qint64 speedOfGear(int gear);
    static double sliderPositionOfGear(int gear);
    int speedGear() const { return m_speedGear; }

    void updateLayout();
    // True shows the pause picture: speech is playing.
    void setPlayState(bool playing);
    void updateMenuCountDownNum(qint64 seconds);
    void updateLanguageData(const QList<EKOAudioBookLanguageModel>& voices);
    void doAnimationShow(bool show, std::function<void(bool finished)> completion = {});

private:
    // The gear's speed, with the gear's click event.
    qint64 getSpeakSpeed(int gear);
    void setplaySpeedSliderValue(int gear);
    void stepGear(int change);
    void guarded(void (NVKAudioBookMenuViewDelegate::*call)());
    void colourVoiceButtons(int selected);
    // `block` is the width of the icon, the gap and the title, laid from the middle of the button.
    EKOButton* addBottomButton(const QRectF& frame, double block, const QString& name, const QString& image,
                               const QString& title, const QString& colorName);

    const EKOThemeManager& m_theme;
    NVKAudioBookMenuViewDelegate& m_delegate;
    QRectF m_basedBounds;
    QRectF m_contentRect;
    int m_speedGear = 4;
    int m_slideGeneration = 0;

    View* m_bgView;
    EKOButton* m_playPauseButton;
    EKOButton* m_timingCloseButton;
    EKOSlider* m_playSpeedSliderView;
    ScrollView* m_languageScrollView;
    QList<EKOButton*> m_voiceButtons;
    QString m_moreTitle;
    Timer m_slideEnd;
};

} // namespace pelio
