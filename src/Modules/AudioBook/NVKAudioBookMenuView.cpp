/*
 * Draws the listening panel and turns taps and drags into calls on its delegate. The speed
 * controls share m_speedGear: it is read from the saved speed at construction, moved by the slider
 * or the two step buttons, and sent on as a speed together with a click event. Chapter and play
 * taps first pass a guard that all panels share. The owner feeds back the play state, the
 * countdown and the voices. Two remembered rectangles steer movement: m_basedBounds is where the
 * panel rests between slides, and m_contentRect is the part of the voice list to scroll to.
 */
#include "Modules/AudioBook/NVKAudioBookMenuView.h"

#include "CommonLibs/Settings/PLVReaderSetManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/ScrollView.h"
#include "Reader/Controls/EKOImageView.h"
#include "Reader/Controls/EKOLineView.h"
#include "Reader/Controls/PanelParts.h"

#include <array>

namespace pelio {
namespace {

constexpr Duration kButtonGuard = 1100ms;
constexpr Duration kShowDuration = 280ms;
constexpr Duration kHideDuration = 200ms;
constexpr double kVoiceWidth = 56;
constexpr double kVoiceHeight = 26;
constexpr double kVoiceGap = 8;
constexpr double kListPadding = 15;
constexpr double kMaskWidth = 45;
constexpr double kBottomRow = 44;
constexpr double kFontSize = 12;
constexpr double kSeparatorHeight = 5;
constexpr double kSeparatorAlpha = 0.2;
constexpr double kBottomIconSize = 24;
constexpr double kIconToTitle = 6;
// The icon and its title stand in a block of this width in the middle of their button, so that the icon keeps its
// place while the countdown's digits change.
constexpr double kTimerBlock = 81;
constexpr double kExitBlock = 105;

// The upper border of each gear's band of speeds, as the settings have always been read.
constexpr std::array<double, 6> kGearBorders = {8.333333015441895, 25, 41.666664123535156,
                                                58.33333206176758, 75, 91.66666412353516};
// Each speed lies inside its own gear's band, so a speed that was sent comes back as the same
// gear: 70 is above 58.33 and below 75, which is gear 5 again. A changed speed must stay within
// its band.
constexpr std::array<qint64, 7> kGearSpeeds = {0, 20, 35, 50, 70, 80, 100};

struct GearEvent {
    int number;
    QLatin1StringView name;
};
constexpr std::array<GearEvent, 7> kGearEvents = {{{160016, Stat::Click_AudioBook_Speed_1},
                                                   {160017, Stat::Click_AudioBook_Speed_2},
                                                   {160018, Stat::Click_AudioBook_Speed_3},
                                                   {160019, Stat::Click_AudioBook_Speed_4},
                                                   {160020, Stat::Click_AudioBook_Speed_5},
                                                   {160021, Stat::Click_AudioBook_Speed_6},
                                                   {160022, Stat::Click_AudioBook_Speed_7}}};

// One guard for the chapter and play buttons of every panel: a second tap that soon is ignored.
bool& buttonsGuarded() {
    static bool guarded = false;
    return guarded;
}

struct Track {
    QString image;
    double width;
    double height;
    double gap; // between the play button and the track
};

// Only the exact heights 667 and 736 have their own track; any other height takes the last one.
// The gaps bring the track's middle level with the slider's, which is at 92: the play button ends
// at 50, so 50 + 41 + 1.5 gives 92.5, and 50 + 39.5 + 2.25 gives 91.75.
Track trackForScreen() {
    const double height = screenHeight();
    if (height == 667)
        return {"audiobook_progress375", 249, 3, 41};
    if (height == 736)
        return {"audiobook_progress414", 309, 4.5, 39.5};
    return {"audiobook_progress", 206, 3, 41};
}

} // namespace

// The theme and the delegate are kept as references and must outlive the panel. The frame given
// here is also the first resting place for the slides.
NVKAudioBookMenuView::NVKAudioBookMenuView(const QRectF& frame, const EKOThemeManager& theme,
                                           NVKAudioBookMenuViewDelegate& delegate)
    : View(frame), m_theme(theme), m_delegate(delegate), m_basedBounds(frame) {
    setName("audiobook.menu");
    setClipsToBounds(true);
    m_speedGear = getSpeedGear(static_cast<double>(PLVReaderSetManager::sharedInstance().getAudioBookPlaySpeed()));
    m_moreTitle = localized("StringMoreTabTitle");

    const PanelParts parts(*this, theme);
    const double w = width();
    const double h = height();
    m_bgView = parts.addSurface({0, 0, w, h});
    parts.addShadow(-PanelParts::kShadowHeight, PanelParts::ShadowSide::Above);

    EKOButton* last = parts.addImageButton({68, 24, 24, 24}, "audiobook.last", "audiobook_last", [this] {
        // The click is reported before the guard decides, so a tap that the guard drops is still
        // counted.
        reportClickThenEvent(160003, Stat::Click_AudioBook_Pre_Chapter, Stat::PageView_AudioBook);
        guarded(&NVKAudioBookMenuViewDelegate::audioBookLastChapter);
    });
    last->setTouchMargins({12, 12, 12, 12});
    EKOButton* next = parts.addImageButton({w - 68 - 24, 24, 24, 24}, "audiobook.next", "audiobook_next", [this] {
        reportClickThenEvent(160004, Stat::Click_AudioBook_Next_Chapter, Stat::PageView_AudioBook);
        guarded(&NVKAudioBookMenuViewDelegate::audioBookNextChapter);
    });
    next->setTouchMargins({12, 12, 12, 12});
    m_playPauseButton = parts.addImageButton({(w - 28) / 2, 22, 28, 28}, "audiobook.play", "audiobook_pause",
                                             [this] { guarded(&NVKAudioBookMenuViewDelegate::audioBookPlayPause); });
    m_playPauseButton->setTouchMargins({10, 10, 10, 10});

    // The upper rows hang on one another, with the gears at 80 and the voices from 135 to 161. The
    // bottom row is measured from the lower edge and its separator starts at 176 when the height
    // is 225, so the upper rows have 15 left to grow.
    const double gearsTop = last->bottom() + 32;
    parts.addImageButton({kListPadding, gearsTop, 24, 24}, "audiobook.slower", "audiobook_min",
                         [this] { stepGear(-1); });
    parts.addImageButton({w - 24 - kListPadding, gearsTop, 24, 24}, "audiobook.faster", "audiobook_max",
                         [this] { stepGear(+1); });

    const Track track = trackForScreen();
    auto* trackImage = add<EKOImageView>(
        theme, ObserveMode::Night,
        QRectF((w - track.width) / 2, m_playPauseButton->bottom() + track.gap, track.width, track.height));
    trackImage->updateImageName(track.image);
    m_playSpeedSliderView =
        add<EKOSlider>(theme, ObserveMode::Night, QRectF((w - track.width) / 2, gearsTop, track.width, 24));
    m_playSpeedSliderView->setName("audiobook.speed");
    m_playSpeedSliderView->setThumbImageName("rd_bottom_progress_thumb");
    // The slider's own track is invisible so that the picture added before it, at the same width,
    // shows through as the track.
    m_playSpeedSliderView->setMinimumTrackColor(Qt::transparent);
    m_playSpeedSliderView->setMaximumTrackColor(Qt::transparent);
    m_playSpeedSliderView->setValue(sliderPositionOfGear(m_speedGear));
    // The thumb snaps to a gear while it is dragged: 0.3 becomes 30, which is gear 3, and the
    // thumb goes to about 0.333. That position is gear 3 again, so setting the value here does not
    // shift the gear.
    connect(m_playSpeedSliderView, &Slider::valueChanged, this, [this](double value) {
        m_speedGear = getSpeedGear(value * 100);
        m_playSpeedSliderView->setValue(sliderPositionOfGear(m_speedGear));
    });
    // The speed goes out only when the drag ends, so a drag across several gears sends one speed
    // and one click event.
    connect(m_playSpeedSliderView, &Slider::slidingEnded, this,
            [this] { m_delegate.audioBookSelectPlaySpeed(getSpeakSpeed(m_speedGear)); });

    const double listTop = gearsTop + 24 + 31;
    m_languageScrollView = add<ScrollView>(QRectF(kListPadding, listTop, w - 2 * kListPadding, kVoiceHeight));
    m_languageScrollView->setName("audiobook.voices");
    m_languageScrollView->setShowsScrollIndicator(false);
    m_languageScrollView->setAlwaysBounces({});
    auto* leftMask =
        add<EKOImageView>(theme, ObserveMode::Night, QRectF(kListPadding, listTop, kMaskWidth, kVoiceHeight));
    leftMask->updateImageName("audiobook_maskleft");
    leftMask->setUserInteractionEnabled(false);
    auto* rightMask = add<EKOImageView>(theme, ObserveMode::Night,
                                        QRectF(w - kListPadding - kMaskWidth, listTop, kMaskWidth, kVoiceHeight));
    rightMask->updateImageName("audiobook_maskright");
    rightMask->setUserInteractionEnabled(false);

    auto* separator =
        add<EKOLineView>(theme, ObserveMode::Night, QRectF(0, h - kSeparatorHeight - kBottomRow, w, kSeparatorHeight));
    separator->setName("audiobook.separator");
    separator->setLineColorName("background");
    separator->setAlpha(kSeparatorAlpha);
    auto* buttonSeparator =
        add<EKOLineView>(theme, ObserveMode::Night, QRectF((w - 1) / 2, separator->bottom(), 1, kBottomRow));
    buttonSeparator->setName("audiobook.buttonSeparator");
    buttonSeparator->setLineColorName("background");
    buttonSeparator->setAlpha(kSeparatorAlpha);

    const double half = (w - 1) / 2;
    m_timingCloseButton =
        addBottomButton({0, h - kBottomRow, half, kBottomRow}, kTimerBlock, "audiobook.timer", "audiobook_timing",
                        localized("StringReadPageTimingColseAudioBook"), "AudioTimingCloseTitle");
    m_timingCloseButton->onClick([this] { m_delegate.audioBookTimeSetting(); });
    EKOButton* exit = addBottomButton({w / 2 - 1, h - kBottomRow, half, kBottomRow}, kExitBlock, "audiobook.exit",
                                      "audiobook_exit", localized("StringReadPageExitAudioBook"), "AudioExitTitle");
    exit->onClick([this] {
        reportClickThenEvent(160015, Stat::Click_AudioBook_Exit, Stat::PageView_AudioBook);
        m_delegate.audioBookExit();
    });
}

EKOButton* NVKAudioBookMenuView::addBottomButton(const QRectF& frame, double block, const QString& name,
                                                 const QString& image, const QString& title, const QString& colorName) {
    const PanelParts parts(*this, m_theme);
    // The empty handler only fills the parameter; the constructor attaches the real one to the
    // returned button.
    EKOButton* button = parts.addImageButton(frame, name, image, [] {});
    button->setTitle(title);
    button->setTitleColorName(colorName);
    button->setFont(appFont(kFontSize));
    // The icon at the block's start and the title after it; a longer title may run on to the button's edge.
    const double blockStart = (frame.width() - block) / 2;
    button->setContentAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // In a button 187 wide, a block of 81 starts at 53; the right inset is then 110, which leaves
    // the icon its 24, from 53 to 77.
    button->setImageInsets({blockStart, 0, frame.width() - blockStart - kBottomIconSize, 0});
    button->setTitleInsets({blockStart + kIconToTitle, 0, blockStart, 0});
    return button;
}

// Looks for the first border above the speed, so a speed equal to a border belongs to the higher
// gear: 25 is gear 3. The borders lie halfway between the slider's gear positions (8.33 between 0
// and 16.67), so a dragged thumb goes to the nearest gear. 100 passes all the borders and ends as
// gear 7.
int NVKAudioBookMenuView::getSpeedGear(double speed) {
    if (speed < 0 || speed > 100)
        return 4;
    for (size_t index = 0; index < kGearBorders.size(); ++index) {
        if (speed < kGearBorders[index])
            return static_cast<int>(index) + 1;
    }
    return kGearCount;
}

qint64 NVKAudioBookMenuView::speedOfGear(int gear) {
    if (gear < 1 || gear > kGearCount)
        return kGearSpeeds[3];
    return kGearSpeeds[gear - 1];
}

// Spaces the gears evenly whatever their speeds: gear 4 stands at 0.5 although the speeds' steps
// differ. Gears out of range are held to the ends.
double NVKAudioBookMenuView::sliderPositionOfGear(int gear) {
    if (gear <= 1)
        return 0;
    if (gear >= kGearCount)
        return 1;
    return (gear - 1) * static_cast<double>(1.0f / 6);
}

// Reports a click on each call with a valid gear, so call it only when the user has picked one;
// speedOfGear gives the same number without the report. A gear out of range gives 50 and reports
// nothing.
qint64 NVKAudioBookMenuView::getSpeakSpeed(int gear) {
    if (gear < 1 || gear > kGearCount)
        return kGearSpeeds[3];
    const GearEvent& event = kGearEvents[gear - 1];
    reportClickThenEvent(event.number, event.name, Stat::PageView_AudioBook);
    return speedOfGear(gear);
}

void NVKAudioBookMenuView::setplaySpeedSliderValue(int gear) {
    m_playSpeedSliderView->setValue(sliderPositionOfGear(gear));
}

void NVKAudioBookMenuView::stepGear(int change) {
    const int gear = m_speedGear + change;
    // At either end the step is dropped whole: at gear 7 the faster button sends no speed and
    // reports no click.
    if (gear < 1 || gear > kGearCount)
        return;
    m_speedGear = gear;
    setplaySpeedSliderValue(gear);
    m_delegate.audioBookSelectPlaySpeed(getSpeakSpeed(gear));
}

void NVKAudioBookMenuView::guarded(void (NVKAudioBookMenuViewDelegate::*call)()) {
    if (buttonsGuarded())
        return;
    // Raised before the delegate is called, so a tap that arrives during that call is dropped too.
    buttonsGuarded() = true;
    // The flag outlives the panel, so its release is tied to processOwner() and not to this view.
    // Otherwise a panel that went away within the 1100 ms could leave the buttons of later panels
    // blocked.
    after(kButtonGuard, processOwner(), [] { buttonsGuarded() = false; });
    (m_delegate.*call)();
}

// Takes the present frame as the resting place of later slides, so call it only while the panel
// stands there, not while it is slid out. Only the background is resized; the other controls keep
// the constructor's layout.
void NVKAudioBookMenuView::updateLayout() {
    m_basedBounds = frame();
    m_bgView->setFrame(0, 0, width(), height());
}

void NVKAudioBookMenuView::setPlayState(bool playing) {
    m_playPauseButton->setImageName(playing ? "audiobook_pause" : "audiobook_play");
}

// 5400 seconds still shows as 90:00, and anything longer shows the title for stopping when playing
// is over. 65 gives 01:05; zero or less brings back the plain timer title.
void NVKAudioBookMenuView::updateMenuCountDownNum(qint64 seconds) {
    constexpr qint64 kLongestCountdown = 5400;
    QString title;
    if (seconds > kLongestCountdown)
        title = localized("StringReadPageTimingColsePlayOver");
    else if (seconds > 0)
        title = QString("%1:%2").arg(seconds / 60, 2, 10, QChar('0')).arg(seconds % 60, 2, 10, QChar('0'));
    else
        title = localized("StringReadPageTimingColseAudioBook");
    m_timingCloseButton->setTitle(title);
}

void NVKAudioBookMenuView::updateLanguageData(const QList<EKOAudioBookLanguageModel>& voices) {
    m_languageScrollView->discardSubviews();
    // These are plain pointers to the buttons just discarded, so they must go too before
    // colourVoiceButtons walks the list again.
    m_voiceButtons.clear();

    const qsizetype count = voices.size();
    const double listWidth = m_languageScrollView->width();
    // Three voices need 168 + 30 + 16 = 214; in a list 345 wide they are centred, the first at
    // 80.5. Six need 406, so they start at the padding of 15 and the list scrolls.
    const double total = count * kVoiceWidth + 2 * kListPadding + (count * kVoiceGap - kVoiceGap);
    double start = kListPadding;
    if (total < listWidth) {
        start = (listWidth - total) / 2 + kListPadding;
        m_languageScrollView->setContentSize({listWidth, kVoiceHeight});
    } else {
        m_languageScrollView->setContentSize({total, kVoiceHeight});
    }
    // Falls back to the first slot, so the scroll at the end goes to the start of the list when no
    // voice matches the saved one.
    m_contentRect = {0, 0, kVoiceWidth, kVoiceHeight};

    const QString saved = PLVReaderSetManager::sharedInstance().getAudioBookLanguange();
    int selected = -1;
    for (qsizetype index = 0; index < count; ++index) {
        const EKOAudioBookLanguageModel& voice = voices[index];
        auto* button = m_languageScrollView->add<EKOButton>(
            m_theme, ObserveMode::Night,
            QRectF(start + index * (kVoiceWidth + kVoiceGap), 0, kVoiceWidth, kVoiceHeight));
        button->setName(voice.name.isEmpty() ? QString("audiobook.voice.more") : "audiobook.voice." + voice.name);
        button->setTitle(voice.nickname);
        button->setFont(appFont(kFontSize));
        button->setCornerRadius(3);
        button->setClipsToBounds(true);
        button->setTag(static_cast<int>(index));
        m_voiceButtons.append(button);
        // An entry without a name is never marked as chosen, even if no voice is saved. If two
        // entries share the saved name, the later one is marked.
        if (!voice.name.isEmpty() && voice.name == saved)
            selected = static_cast<int>(index);
        // The entry for more voices is known by its title, which must therefore equal m_moreTitle;
        // tapping it leaves the chosen voice coloured. The delegate gets the index in both cases,
        // counted in the order of the list passed in.
        button->onClick([this, button] {
            if (button->title() != m_moreTitle)
                colourVoiceButtons(button->tag());
            m_delegate.audioBookSelectLanguageIndex(button->tag());
        });
    }
    colourVoiceButtons(selected);
    m_languageScrollView->scrollRectToVisible(m_contentRect, false);
}

// Repaints all the buttons so that the former choice loses its colours, and remembers the chosen
// one's frame for scrolling. An index that matches no tag, such as -1, leaves none chosen and
// m_contentRect as it was.
void NVKAudioBookMenuView::colourVoiceButtons(int selected) {
    for (EKOButton* button : m_voiceButtons) {
        const bool chosen = button->tag() == selected;
        button->setSelected(chosen);
        button->setBackgroundImageWithColorName(chosen ? "CatalogDownloadNormal" : "SettingPanelBackground");
        button->setTitleColorName(chosen ? "FilterTitleSelected" : "AudioTimingCloseTitle");
        if (chosen)
            m_contentRect = button->frame();
    }
}

// Slides between the resting place and one panel height below it. The frame is first set to the
// starting place, so a show that cuts into a hide begins from below again and not from where the
// panel was.
void NVKAudioBookMenuView::doAnimationShow(bool show, std::function<void(bool finished)> completion) {
    const QRectF below = m_basedBounds.translated(0, m_basedBounds.height());
    const QRectF start = show ? below : m_basedBounds;
    // Numbers the slides so that a late callback can tell whether it is still the newest. If slide
    // 2 replaces slide 1, the callback of slide 1 finds 2 here and leaves the frame to its
    // successor.
    const int slide = ++m_slideGeneration;
    setFrame(start);
    animate(
        {.duration = show ? kShowDuration : kHideDuration, .curve = Curve::EaseOut},
        [&] { setFrame(show ? m_basedBounds : below); }, this,
        [this, slide, start, completion = std::move(completion)](bool finished) {
            // Runs before the check below, so a completion that starts another slide raises the
            // number and its frame is not overwritten. It must not destroy the panel when
            // `finished` is false, because members are still read afterwards.
            if (completion)
                completion(finished);
            // An interrupted slide goes back to where it started; one that a newer slide replaced leaves it be.
            if (!finished && slide == m_slideGeneration)
                setFrame(start);
        });
    // Brings the chosen voice back into view if the list was scrolled away from it before the
    // panel was hidden.
    if (show)
        m_languageScrollView->scrollRectToVisible(m_contentRect, false);
}

} // namespace pelio
