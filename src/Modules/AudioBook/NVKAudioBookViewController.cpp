/*
 * Reads the open book aloud line by line and keeps the listening menu, the system's now-playing
 * entry and the delegate in step with one play state. The delegate supplies the lines; each goes
 * to the shared synthesizer, whose finish event brings on the next, until the lines run out and
 * the delegate is asked for the next page. Short spoken notices use the same synthesizer and go
 * first: they stop the book, and m_utterance tells which of the two an event belongs to. The sleep
 * countdown runs alongside the speech and ends in a notice whose completion exits the session.
 * Sub-panels for the timer and for more voices slide in over the menu and share one mask and one
 * end timer.
 */
#include "Modules/AudioBook/NVKAudioBookViewController.h"

#include "Modules/AudioBook/ShelfCover.h"

#include "CommonLibs/Settings/PLVReaderSetManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "Content/PLVBookReaderDataManager.h"
#include "Content/ReaderData/EKODataManager.h"
#include "Platform/Services/NowPlaying.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/Port.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/AlertView.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/ImageLoader.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Screen.h"
#include "Reader/Controls/NVKCoverEventView.h"
#include "Reader/Theme/EKOThemeManager.h"
#include "Shared/RemoteControl.h"
#include "Shared/Toast/PLVToastManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace pelio {
namespace {

using State = AudioBookPlayState;

constexpr Duration kTick = 1s;
constexpr Duration kDownloadPanelDelay = 500ms;
constexpr double kMaskAlpha = 0.28;
const QString kChineseVoices = "zh_cn";

// The minutes are compared with the value chosen in the time panel; a value without a row starts
// its countdown but is not recorded. -1 is the choice of no timer.
struct TimerEvent {
    qint64 minutes;
    int number;
    QLatin1StringView name;
};

constexpr TimerEvent kTimerEvents[] = {
    {-1, 160036, Stat::Click_AudioBook_TimeSetting_NotSetting}, {10, 160031, Stat::Click_AudioBook_TimeSetting_10},
    {20, 160032, Stat::Click_AudioBook_TimeSetting_20},         {30, 160033, Stat::Click_AudioBook_TimeSetting_30},
    {60, 160034, Stat::Click_AudioBook_TimeSetting_60},         {90, 160035, Stat::Click_AudioBook_TimeSetting_90},
    {999, 160037, Stat::Click_AudioBook_TimeSetting_PlayOver},
};

void record(int number, QLatin1StringView click) {
    reportClick(number, click, Stat::PageView_AudioBook);
}

// A missing key or a value that is not a string gives a null string, so an entry without a
// language is later dropped by readVoiceList.
EKOAudioBookLanguageModel voiceFromJson(const QJsonObject& object) {
    return {.accent = object.value("accent").toString(),
            .accent_name = object.value("accent_name").toString(),
            .age = object.value("age").toString(),
            .desc = object.value("desc").toString(),
            .language = object.value("language").toString(),
            .name = object.value("name").toString(),
            .nickname = object.value("nickname").toString(),
            .sex = object.value("sex").toString()};
}

} // namespace

NVKAudioBookViewController::NVKAudioBookViewController(EKOThemeManager& theme) : m_themeManager(theme) {
    using namespace RemoteControl;
    for (const auto* notification : {&kPlay, &kPause, &kStop, &kTogglePlayPause, &kForward, &kBackward, &kOther,
                                     &kEarPhoneDragOut, &kPlayingInterruption}) {
        // One handler serves all these commands and tells them apart by the captured name. kOther
        // has no branch in remoteCommand, so it does nothing there.
        notification->observe(this, [this, name = notification->name] { remoteCommand(name); });
    }
    Speech::kVoicesRefreshed.observe(this, [this] { voicesRefreshed(); });
    theme.observe(ObserveMode::Night, this, [this] {
        if (m_audioBookTimeSettingViewController)
            m_audioBookTimeSettingViewController->configDisplayMode(m_themeManager.isNightMode());
    });
    setUpSynthesizer();
    // Once for the controller and once more when its view is made, the menu then taking the list.
    readVoiceList();

    m_view = new NVKCoverEventView(screenBounds());
    m_view->setParent(this);
    m_view->setName("audiobook.cover");
    const double width = m_view->width();
    m_audioBookMenuView = m_view->add<NVKAudioBookMenuView>(
        QRectF(0, m_view->height() - NVKAudioBookMenuView::kHeight, width, NVKAudioBookMenuView::kHeight), theme,
        *this);
    m_audioBookMenuView->updateLayout();
    readVoiceList();
}

NVKAudioBookViewController::~NVKAudioBookViewController() {
    dropTimer();
}

View* NVKAudioBookViewController::view() const {
    return m_view;
}

// Still true while the hide animation runs, because hideAnimated takes the view off its superview
// only in the animation's completion.
bool NVKAudioBookViewController::isMenuShown() const {
    return m_view->superview() != nullptr;
}

// Callers run this freely before they use the synthesizer; the early return keeps its signals from
// being connected twice. The synthesizer is shared, so both handlers compare the utterance id
// before they act.
void NVKAudioBookViewController::setUpSynthesizer() {
    if (m_speechSynthesizer)
        return;
    m_speechSynthesizer = &Speech::shared();
    connect(m_speechSynthesizer, &Speech::Synthesizer::progress, this,
            [this](Speech::Utterance utterance, int percent) { speechProgress(utterance, percent); });
    connect(m_speechSynthesizer, &Speech::Synthesizer::finished, this,
            [this](Speech::Utterance utterance, int code) { speechFinished(utterance, code); });
}

// Every change of the play state goes through here, which keeps the button, the now-playing entry
// and the delegate in agreement. The menu view is used unchecked, so it must exist by then. The
// delegate is told last, when the new state is already in place.
void NVKAudioBookViewController::setState(State state) {
    m_bookAudioPlayState = state;
    m_audioBookMenuView->setPlayState(state == State::Playing);
    NowPlaying::setPlaying(state == State::Playing);
    if (m_delegate)
        m_delegate->audioBookPlayStateChange(state);
}

// --- Speaking ---

Speech::Voice NVKAudioBookViewController::currentVoice() {
    // Not a plain read: chosenVoiceName may replace a saved voice that is no longer offered, save
    // the new one and pause the book.
    setUpSynthesizer();
    return {.name = chosenVoiceName(),
            .speed = static_cast<int>(PLVReaderSetManager::sharedInstance().getAudioBookPlaySpeed())};
}

// Voice and speed travel with each startSpeaking call through currentVoice, so only the
// synthesizer has to be ready here. A changed setting is heard once a line or notice is started
// anew.
void NVKAudioBookViewController::applyParameters() {
    setUpSynthesizer();
}

void NVKAudioBookViewController::play(qint64 line) {
    m_humanBehaviorBookAudioPlayState = State::Playing;
    if (m_currtPlayItem || !m_playList.isEmpty()) {
        m_isPlayContent = true;
        return;
    }
    m_isPlayContent = false;
    applyParameters();
    m_bookLines = m_delegate ? m_delegate->audioBookPlayDataSource() : QStringList();
    // Not checked here: a line outside the list, or an empty list, makes speakCurrentLine ask for
    // the next page.
    m_lineNumber = line;
    setState(State::Playing);
    speakCurrentLine();
}

// Starts the line at m_lineNumber, from its beginning, and does nothing unless the state is
// Playing, so callers set the state first. Called again for the same line, it restarts the
// sentence with the current voice and speed; events of the earlier utterance then no longer match
// the id.
void NVKAudioBookViewController::speakCurrentLine() {
    if (m_bookAudioPlayState != State::Playing)
        return;
    m_isChangePlayParameter = false;

    while (true) {
        if (m_lineNumber < 0 || m_lineNumber >= m_bookLines.size()) {
            if (m_delegate)
                m_delegate->audioBookNextPage();
            break;
        }
        const QString& line = m_bookLines.at(m_lineNumber);
        if (line.isEmpty()) {
            ++m_lineNumber;
            continue;
        }
        m_utterance = {m_speechSynthesizer->startSpeaking(line, currentVoice()), false};
        // Has an effect only when the countdown is frozen, so calling it for each sentence does
        // not disturb a running one.
        runTimer();
        if (m_delegate)
            m_delegate->audioBookPlayLine(m_lineNumber);
        break;
    }
    displayPlayInfo();
}

// Queues a notice and speaks it at once if no other is being spoken. The completion gets true when
// the notice was spoken to its end and false when it failed; for an empty text it is called with
// false right away.
void NVKAudioBookViewController::speak(const QString& text, std::function<void(bool)> completion) {
    if (text.isEmpty()) {
        if (completion)
            completion(false);
        return;
    }
    m_playList.append(std::make_shared<EKOAudioBookPlayItem>(
        EKOAudioBookPlayItem{.playText = text, .playFinishCompletion = std::move(completion), .playLevel = 1}));
    // The one being spoken is often the one dropped: it still ends and hears its end.
    if (m_playList.size() > kLongestNoticeQueue)
        m_playList.removeFirst();
    // Otherwise noticeEnded starts it when its turn comes.
    if (!m_currtPlayItem)
        startNextNotice();
}

void NVKAudioBookViewController::startNextNotice() {
    if (m_playList.isEmpty())
        return;
    // A sentence of the book is cut off and the state becomes Stopped. The book is not taken up
    // again by itself afterwards: that needs a play() call made while notices are pending.
    stopSpeaking();
    // The item stays at the head of the queue while it is spoken; noticeEnded removes it.
    m_currtPlayItem = m_playList.first();
    setUpSynthesizer();
    m_utterance = {m_speechSynthesizer->startSpeaking(m_currtPlayItem->playText, currentVoice()), true};
}

// A notice ends at its 100 % or at the synthesizer's finish, whichever comes first, and only once.
void NVKAudioBookViewController::noticeEnded(bool finished) {
    // Current item and utterance are cleared before the completion runs. That lets the completion
    // call speak() and have its notice start at once, and it makes a second end event for the same
    // utterance fail the id check.
    const std::shared_ptr<EKOAudioBookPlayItem> item = std::exchange(m_currtPlayItem, nullptr);
    m_utterance = {};
    m_playList.removeOne(item);
    if (item && item->playFinishCompletion)
        item->playFinishCompletion(finished);

    if (m_currtPlayItem)
        return; // the completion queued and started another
    if (!m_playList.isEmpty()) {
        startNextNotice();
    } else if (m_isPlayContent) {
        m_isPlayContent = false;
        // The completion may have ended listening, as the one of the sleep timer does; the book
        // must not start again then.
        if (m_bookAudioPlayState != State::Exited)
            play(0);
    }
}

// Progress matters for notices only. A sentence of the book waits for the finished signal, so a
// 100 % report does not move the line on.
void NVKAudioBookViewController::speechProgress(Speech::Utterance utterance, int percent) {
    if (utterance != m_utterance.id || !m_utterance.isNotice)
        return;
    if (percent >= 100)
        noticeEnded(true);
}

void NVKAudioBookViewController::speechFinished(Speech::Utterance utterance, int code) {
    // An id of 0 means that nothing is being spoken; without this test a stray 0 would match the
    // cleared m_utterance.
    if (utterance == 0 || utterance != m_utterance.id)
        return;
    if (m_utterance.isNotice)
        return noticeEnded(code == Speech::kFinished);

    // Cleared before the state is looked at, so that a later stopSpeaking does not try to stop an
    // utterance that has already ended.
    m_utterance = {};
    if (m_bookAudioPlayState != State::Playing)
        return;
    if (code == Speech::kFinished) {
        // The line moves on only after a full reading. After any other end m_lineNumber still
        // names the sentence that was cut short.
        ++m_lineNumber;
        speakCurrentLine();
    } else if (code == Speech::kNoSound) {
        // Without a sound output nothing can be heard at all: listening ends as the exit button ends it, and the
        // reader learns why, after the exit's own toast.
        exitBookAudio();
        PLVToastManager::showNoticeToastWithName("StringAudioBookNoSound", PLVToastMark::Error);
    } else {
        // The button then shows play, and a tap speaks the same sentence again.
        setState(State::Stopped);
        freezeTimer();
    }
}

// Ends the book's sentence for good, unlike a pause: the next tap goes through play() and begins
// the line again. m_lineNumber is kept.
void NVKAudioBookViewController::stopSpeaking() {
    setState(State::Stopped);
    // A notice being spoken is left alone, because startNextNotice and others call this only to
    // halt the book. exitBookAudio stops the synthesizer itself for that reason.
    if (m_utterance.id && !m_utterance.isNotice) {
        m_speechSynthesizer->stopSpeaking();
        m_utterance = {};
    }
    freezeTimer();
}

// Keeps m_utterance, so the sentence can go on where it stood and its finish is still recognised.
void NVKAudioBookViewController::pauseSpeaking() {
    setState(State::Paused);
    if (m_speechSynthesizer)
        m_speechSynthesizer->pauseSpeaking();
    freezeTimer();
}

void NVKAudioBookViewController::resumeSpeaking() {
    setState(State::Playing);
    if (m_speechSynthesizer)
        m_speechSynthesizer->resumeSpeaking();
    runTimer();
}

void NVKAudioBookViewController::switchPageWhenPauseMode() {
    if (m_bookAudioPlayState != State::Paused)
        return;
    stopSpeaking();
    m_lineNumber = 0;
}

// Acts on a paused book too, turning it into a stopped one. It does not check for Exited;
// remoteCommand has already returned in that state.
void NVKAudioBookViewController::pauseWhenPlaying() {
    if (m_bookAudioPlayState != State::Stopped)
        stopSpeaking();
}

void NVKAudioBookViewController::audioBookPlayPause() {
    switch (m_bookAudioPlayState) {
    case State::Playing:
        pauseSpeaking();
        break;
    case State::Paused:
        // Voice or speed changed during the pause. Resuming would go on with the old ones, so the
        // sentence is spoken again from its start.
        if (m_isChangePlayParameter) {
            applyParameters();
            setState(State::Playing);
            speakCurrentLine();
        } else {
            resumeSpeaking();
        }
        break;
    case State::Stopped:
        // With a notice pending, play() only leaves its mark and the state remains Stopped.
        play(m_lineNumber);
        break;
    case State::Exited:
        break;
    }
    m_humanBehaviorBookAudioPlayState = m_bookAudioPlayState;
    record(160005, Stat::Click_AudioBook_PauseOrPlay);
    if (m_delegate)
        m_delegate->audioBookPlayPause();
}

void NVKAudioBookViewController::audioBookNextChapter() {
    if (m_delegate)
        m_delegate->audioBookNextChapter();
    // After the delegate's call, so that the title is read from the data as the delegate has left
    // it.
    displayPlayInfo();
}

void NVKAudioBookViewController::audioBookLastChapter() {
    if (m_delegate)
        m_delegate->audioBookLastChapter();
    displayPlayInfo();
}

void NVKAudioBookViewController::audioBookExit() {
    exitBookAudio();
}

// Ends listening from any state and clears what belongs to the session, so that the next start
// finds no countdown, queue or cover left over.
void NVKAudioBookViewController::exitBookAudio() {
    if (m_isExiting || m_bookAudioPlayState == State::Exited)
        return;
    // The state changes below reach the delegate, which may call back into the exit before the
    // state is Exited; this flag stops such a nested call.
    m_isExiting = true;

    PLVToastManager::showNoticeToastWithMsg(localized("StringAudioBookExit"), PLVToastMark::None);
    stopSpeaking();
    // A notice that is still being spoken stops too.
    if (m_speechSynthesizer)
        m_speechSynthesizer->stopSpeaking();
    // From here on, late events of the stopped speech no longer match and are dropped.
    m_utterance = {};
    dropTimer();
    m_countDownSeconds = kNoCountdown;
    m_audioBookMenuView->updateMenuCountDownNum(kNoCountdown);
    // Back to no timer, so the time panel opens with that choice and picking the same minutes as
    // before starts a new countdown.
    m_timeShutDownIndex = -1;
    setState(State::Exited);
    // The waiting notices are dropped here without calling their completions.
    m_currtPlayItem.reset();
    m_playList.clear();
    m_isPlayContent = false;
    m_isOpenSpeechPlus = false;
    if (m_delegate)
        m_delegate->audioBookExit();
    hideAnimated();
    m_bookCoverImage = {};
    NowPlaying::endReceivingRemoteControlEvents();
    NowPlaying::setInfo(std::nullopt);
    m_isExiting = false;
}

// --- Panels ---

void NVKAudioBookViewController::showAnimated(std::function<void(bool)> completion) {
    m_audioBookMenuView->doAnimationShow(true, std::move(completion));
}

void NVKAudioBookViewController::hideAnimated(std::function<void(bool)> completion) {
    // With nothing on screen there is nothing to animate, so the completion hears success at once,
    // before this method returns.
    if (!isMenuShown()) {
        if (completion)
            completion(true);
        return;
    }
    m_audioBookMenuView->doAnimationShow(false, [this, completion = std::move(completion)](bool finished) {
        m_view->removeFromSuperview();
        if (completion)
            completion(finished);
        // An open sub-panel is closed only after the menu is gone. This also puts the menu back to
        // its own height and position for the next showing.
        closeTimePanel();
        if (m_audioBookDownloadLanguageView && m_audioBookDownloadLanguageView->superview())
            popSubPanel({m_audioBookDownloadLanguageView, m_audioBookDownloadLanguageView});
    });
}

// The mask lies in the menu over its own controls, so that what the sub-panel slides over darkens. A panel that takes
// the taps beside itself lies in the menu too, stretched to cover the screen, with the menu's touch area grown to match
// while it is up.
void NVKAudioBookViewController::pushSubPanel(SubPanel panel, double height) {
    // A panel on its way out that is shown again stays.
    m_subPanelEnd.cancel();
    if (!m_maskView) {
        m_maskView = m_audioBookMenuView->add<View>(m_view->bounds());
        m_maskView->setBackgroundColor(Qt::black);
        m_maskView->setName("audiobook.mask");
    }
    // popSubPanel takes the mask out of the menu at its end, so it is added again on each push,
    // and before the panel, which is to lie above it.
    m_audioBookMenuView->addSubview(m_maskView);
    m_maskView->setFrame(m_view->bounds());
    m_maskView->setAlpha(0);
    m_maskView->setHidden(false);
    m_audioBookMenuView->addSubview(panel.layer);
    const double width = m_view->width();
    const double top = m_view->height() - height;
    // The layer's coordinates are the menu's, so minus the menu's y is the top of the screen. On a
    // screen 800 high with the menu at y 600 and a panel of 300, the layer starts at -600. The
    // menu then rises to 500, so the layer moves to -500 and stays put on screen.
    if (panel.coversScreen()) {
        panel.layer->setFrame(0, -m_audioBookMenuView->y(), width, m_view->height());
        panel.sliding->setFrame(width, top, width, height);
    } else {
        panel.layer->setFrame(width, 0, width, height);
    }

    // The block takes local variables by reference, so it relies on being run before this method
    // returns.
    animate({.duration = kSubPanelDuration, .curve = Curve::EaseOut}, [&] {
        m_maskView->setAlpha(kMaskAlpha);
        m_audioBookMenuView->setFrame(0, top, m_audioBookMenuView->width(), height);
        if (panel.coversScreen())
            panel.layer->setY(-top);
        panel.sliding->setX(0);
        if (panel.changes)
            panel.changes(true);
    });
    // The margin equals the menu's new y, which extends its touch area up to the top edge of the
    // screen.
    if (panel.coversScreen())
        m_audioBookMenuView->setTouchMargins({0, top, 0, 0});
    m_audioBookMenuView->updateLayout();
}

// Runs the push backwards: the mask fades, the menu returns to its own height and the panel slides
// out to the right. The views are removed and done is called only after the slide.
void NVKAudioBookViewController::popSubPanel(SubPanel panel, std::function<void()> done) {
    const double height = NVKAudioBookMenuView::kHeight;
    const double top = m_view->height() - height;
    animate({.duration = kSubPanelDuration, .curve = Curve::EaseOut}, [&] {
        if (m_maskView)
            m_maskView->setAlpha(0);
        m_audioBookMenuView->setFrame(0, top, m_audioBookMenuView->width(), height);
        if (panel.coversScreen())
            panel.layer->setY(-top);
        panel.sliding->setX(m_view->width());
        if (panel.changes)
            panel.changes(false);
    });
    m_audioBookMenuView->setTouchMargins({});
    m_audioBookMenuView->updateLayout();
    // Lasts as long as the animation, so nothing vanishes in mid-slide. A new push cancels it, and
    // done is then not called either. The layer is held weakly because it may be deleted before
    // the time is up.
    m_subPanelEnd = after(kSubPanelDuration, this, [this, layer = QPointer(panel.layer), done = std::move(done)] {
        if (m_maskView)
            m_maskView->removeFromSuperview();
        if (layer)
            layer->removeFromSuperview();
        if (done)
            done();
    });
}

// --- Sleep timer ---

NVKAudioBookViewController::SubPanel NVKAudioBookViewController::timePanel() const {
    // Used unchecked, so the time panel's controller must exist when this is called. The returned
    // callback holds it weakly and does nothing once it is gone.
    PLVAudoBookSetTimeViewController* panel = m_audioBookTimeSettingViewController;
    return {panel->view(), panel->contentView(), [panel = QPointer(panel)](bool shown) {
                if (panel)
                    panel->dimBackground(shown);
            }};
}

void NVKAudioBookViewController::audioBookTimeSetting() {
    if (!m_audioBookTimeSettingViewController) {
        m_audioBookTimeSettingViewController = new PLVAudoBookSetTimeViewController(*this);
        m_audioBookTimeSettingViewController->setParent(this);
    }
    PLVAudoBookSetTimeViewController* panel = m_audioBookTimeSettingViewController;
    panel->configDisplayMode(m_themeManager.isNightMode());
    // Marks the choice now in force; -1 means no timer.
    panel->configureDataModel(m_timeShutDownIndex);
    const SubPanel shown = timePanel();
    pushSubPanel(shown, panel->contentHeight());
    record(160006, Stat::Click_AudioBook_Time_Setting);
}

// The panel leaves, and is dropped once it is out of sight.
void NVKAudioBookViewController::closeTimePanel() {
    if (!m_audioBookTimeSettingViewController || !m_audioBookTimeSettingViewController->view()->superview())
        return;
    popSubPanel(timePanel(), [panel = m_audioBookTimeSettingViewController] {
        if (panel)
            panel->deleteLater();
    });
}

// The value is in minutes, and m_timeShutDownIndex holds minutes too, despite its name. Any other
// result than Done just closes the panel.
void NVKAudioBookViewController::timeSelectResult(PLVTimeSelectResult result, qint64 value) {
    if (result == PLVTimeSelectResult::Done) {
        // Picking the running choice again leaves the countdown as it is: 10 chosen with four
        // minutes left does not go back to ten. The click is recorded all the same.
        if (value != m_timeShutDownIndex) {
            m_timeShutDownIndex = value;
            startCountdown(value * 60);
        }
        for (const TimerEvent& event : kTimerEvents) {
            if (event.minutes == value)
                record(event.number, event.name);
        }
    }
    closeTimePanel();
}

void NVKAudioBookViewController::startCountdown(qint64 seconds) {
    // Every new choice drops the old tick.
    dropTimer();
    // Set up as a frozen timer with no wait left, so runTimer can start it at once, or later when
    // the book is next spoken. Choosing 10 minutes gives 600: the first tick shows 600 immediately
    // and leaves 599, and the tick that shows 0 comes 600 seconds later.
    if (seconds >= 1 && seconds <= kLongestCountdown) {
        m_countDownSeconds = seconds;
        m_timerFrozen = true;
        m_nextTickIn = Duration(0);
        if (m_bookAudioPlayState == State::Playing)
            runTimer();
        else
            m_audioBookMenuView->updateMenuCountDownNum(m_countDownSeconds);
    } else {
        // A negative value means no countdown: the choice -1 arrives as -60. Zero, or a value
        // above the limit, is shown but does not tick, because dropTimer has left the timer
        // unfrozen and runTimer starts only a frozen one.
        m_countDownSeconds = seconds < 0 ? kNoCountdown : seconds;
        m_audioBookMenuView->updateMenuCountDownNum(m_countDownSeconds);
    }
}

// Shows the seconds left first and then counts down, so the stored value is already the one the
// next tick will show.
void NVKAudioBookViewController::tick() {
    m_audioBookMenuView->updateMenuCountDownNum(m_countDownSeconds);
    if (m_countDownSeconds == kNoCountdown) {
        dropTimer();
        return;
    }
    if (m_countDownSeconds == 0) {
        // Timer and countdown are cleared before speaking, so neither can fire again during the
        // notice. The completion ignores its argument: listening ends even if the notice could not
        // be spoken.
        dropTimer();
        m_countDownSeconds = kNoCountdown;
        speak(localized("StringAudioBookTimingOver"), [this](bool) { exitBookAudio(); });
        return;
    }
    --m_countDownSeconds;
    m_nextTickAt = Clock::uptime() + kTick;
}

// The part of a second that had passed on the countdown is kept while it stands still.
void NVKAudioBookViewController::freezeTimer() {
    if (m_timerFrozen || m_countDownSeconds < 1 || m_countDownSeconds > kLongestCountdown)
        return;
    m_timerFrozen = true;
    // Paused 300 ms after a tick, the next one is 700 ms away; those 700 ms are kept, and runTimer
    // waits for them before it ticks. The lower bound of 0 covers a tick that is already overdue.
    m_nextTickIn = std::max(Duration(0), m_nextTickAt - Clock::uptime());
    m_shutDownTimer.cancel();
}

// Continues a frozen countdown and does nothing for one that is running or absent.
void NVKAudioBookViewController::runTimer() {
    if (!m_timerFrozen || m_countDownSeconds == kNoCountdown)
        return;
    m_timerFrozen = false;
    const auto start = [this] {
        tick();
        // The tick just made may have ended the countdown; a repeating timer must not be started
        // then.
        if (m_countDownSeconds != kNoCountdown && !m_timerFrozen)
            m_shutDownTimer = every(kTick, this, [this] { tick(); });
    };
    if (m_nextTickIn <= Duration(0)) {
        start();
    } else {
        m_nextTickAt = Clock::uptime() + m_nextTickIn;
        m_shutDownTimer = after(m_nextTickIn, this, start);
    }
}

// Leaves m_countDownSeconds untouched, so each caller sets it as needed.
void NVKAudioBookViewController::dropTimer() {
    m_shutDownTimer.cancel();
    m_timerFrozen = false;
    m_nextTickIn = Duration(0);
}

// --- Voices ---

void NVKAudioBookViewController::readVoiceList() {
    // Emptied first, so when the synthesizer reports no voices the list stays empty and the menu
    // is not updated.
    m_spVcnList.clear();
    setUpSynthesizer();
    const QString list = m_speechSynthesizer->voiceList();
    if (list.isEmpty())
        return;

    const QJsonDocument document = QJsonDocument::fromJson(list.toUtf8());
    for (const QJsonValue& element : document.array()) {
        if (!element.isObject())
            continue;
        EKOAudioBookLanguageModel voice = voiceFromJson(element.toObject());
        if (voice.language == kChineseVoices)
            m_spVcnList.append(voice);
    }

    // Counted before the extra entry is added, so the figures cover real voices only.
    const qsizetype count = m_spVcnList.size();
    if (count == 3)
        record(160011, Stat::Click_AudioBook_SPVCN_Count_3);
    else if (count == 4)
        record(160012, Stat::Click_AudioBook_SPVCN_Count_4);
    else if (count == 5)
        record(160013, Stat::Click_AudioBook_SPVCN_Count_5);
    else if (count > 5)
        record(160014, Stat::Click_AudioBook_SPVCN_Count_5_Plus);

    // The last entry stands for more voices and has a nickname but no name. With three voices,
    // indexes 0 to 2 are voices and 3 is this entry; audioBookSelectLanguageIndex relies on it
    // being last.
    m_spVcnList.append({.nickname = localized("StringMoreTabTitle")});
    // Called for its effect: a saved voice that has gone is replaced before the menu takes the
    // list.
    chosenVoiceName();
    if (m_audioBookMenuView)
        m_audioBookMenuView->updateLanguageData(m_spVcnList);
}

// The saved voice, or the first one offered when the saved one is gone; the latter is then saved.
QString NVKAudioBookViewController::chosenVoiceName() {
    PLVReaderSetManager& settings = PLVReaderSetManager::sharedInstance();
    const QString saved = settings.getAudioBookLanguange();
    // The test for an empty saved name matters, since it would otherwise match the nameless last
    // entry.
    const bool offered = !saved.isEmpty() &&
                         std::any_of(m_spVcnList.begin(), m_spVcnList.end(),
                                     [&saved](const EKOAudioBookLanguageModel& voice) { return voice.name == saved; });
    if (offered || m_spVcnList.isEmpty())
        return saved;

    // The voice in use has gone during a session. The book pauses, and the mark makes the next tap
    // speak the sentence anew in the replacement instead of resuming it.
    if (!saved.isEmpty() && m_bookAudioPlayState != State::Exited) {
        if (m_bookAudioPlayState == State::Playing)
            pauseSpeaking();
        m_isChangePlayParameter = true;
    }
    const QString first = m_spVcnList.first().name;
    settings.saveAudioBookLanguange(first);
    return first;
}

void NVKAudioBookViewController::audioBookSelectLanguageIndex(qint64 index) {
    const qsizetype count = m_spVcnList.size();
    // Everything before the last entry is a voice. The last one falls through to the branch that
    // opens the companion or its download panel.
    if (index >= 0 && index < count - 1) {
        const EKOAudioBookLanguageModel voice = m_spVcnList.at(index);
        PLVReaderSetManager& settings = PLVReaderSetManager::sharedInstance();
        if (voice.name != settings.getAudioBookLanguange()) {
            settings.saveAudioBookLanguange(voice.name);
            if (m_bookAudioPlayState != State::Playing) {
                // Nothing is being read aloud, so the choice is only saved and marked; the next
                // start of a line uses it.
                m_isChangePlayParameter = true;
                return;
            }
            applyParameters();
            speakCurrentLine();
        }
        if (voice.name == "xiaoyan")
            record(160007, Stat::Click_AudioBook_SPVCN_WangLaoshi);
        else if (voice.name == "xiaochun")
            record(160008, Stat::Click_AudioBook_SPVCN_XiaoXianRou);
        return;
    }
    if (index < 0 || index >= count)
        return;

    if (!Speech::companion().installed) {
        if (!m_audioBookDownloadLanguageView) {
            m_audioBookDownloadLanguageView = new NVKAudioBookDownloadLanguageView(
                QRectF(0, 0, m_audioBookMenuView->width(), NVKAudioBookDownloadLanguageView::kHeight), m_themeManager,
                *this);
            m_audioBookDownloadLanguageView->setParent(this);
        }
        pushSubPanel({m_audioBookDownloadLanguageView, m_audioBookDownloadLanguageView},
                     NVKAudioBookDownloadLanguageView::kHeight);
        return;
    }
    record(160010, Stat::Click_AudioBook_SPVCN_More);
    if (Speech::openCompanion()) {
        if (m_bookAudioPlayState != State::Playing) {
            m_isChangePlayParameter = true;
        } else {
            // Remembers that the book was playing, so that voicesRefreshed can take it up again at
            // the same line.
            m_isOpenSpeechPlus = true;
            stopSpeaking();
        }
    } else {
        auto* alert =
            new AlertView(localized("StringAudioBookCompanionAlertTitle"), localized("StringAudioBookCompanionFailed"),
                          localized("StringAudioBookCompanionAlertBack"));
        alert->show();
    }
}

// Saved first, because the restarted sentence reads its speed from the settings.
void NVKAudioBookViewController::audioBookSelectPlaySpeed(qint64 speed) {
    PLVReaderSetManager::sharedInstance().saveAudioBookPlaySpeed(speed);
    if (m_bookAudioPlayState != State::Playing) {
        m_isChangePlayParameter = true;
        return;
    }
    applyParameters();
    speakCurrentLine();
}

void NVKAudioBookViewController::voicesRefreshed() {
    after(kVoicesRefreshDelay, this, [this] {
        readVoiceList();
        // The voice list is read before this, so the sentence starts with a voice that is still
        // offered. Only a book stopped by opening the companion goes on.
        if (m_isOpenSpeechPlus && m_bookAudioPlayState != State::Exited) {
            m_isOpenSpeechPlus = false;
            applyParameters();
            setState(State::Playing);
            speakCurrentLine();
        }
    });
    if (m_isGotoAppStore) {
        m_isGotoAppStore = false;
        record(160029, Stat::Click_AudioBook_Down_Audio_Success);
    }
}

void NVKAudioBookViewController::back() {
    if (m_audioBookDownloadLanguageView)
        popSubPanel({m_audioBookDownloadLanguageView, m_audioBookDownloadLanguageView});
}

// Sets the mark by which voicesRefreshed later records a successful download, then tries to open
// the page. The panel slides away after a short delay whether or not the page opened.
void NVKAudioBookViewController::download() {
    m_isGotoAppStore = true;
    // No download page unless the configuration names one.
    const QString address = Speech::companionDownloadAddress();
    const auto notOpened = [] {
        PLVToastManager::showNoticeToastWithName("StringOutsideLinkNotOpened", PLVToastMark::Error);
    };
    if (address.isEmpty())
        PLVToastManager::showNoticeToastWithName("StringFeatureNotAvailable", PLVToastMark::Error);
    else if (!LifeCycle::openOutsideLink(address, notOpened))
        notOpened();
    after(kDownloadPanelDelay, this, [this] { back(); });
    record(160028, Stat::Click_AudioBook_Go_AppStore);
}

// --- Remote control and what the desktop shows ---

void NVKAudioBookViewController::updateBookCover(const QString& address) {
    // One load at a time; a request made meanwhile is dropped.
    if (m_isCoverUpdating || address.isEmpty())
        return;
    m_isCoverUpdating = true;
    ImageLoader::sharedInstance().load(address, this, [this](const QImage& cover) {
        m_isCoverUpdating = false;
        // A failed load keeps the placeholder, and a cover that comes after the exit must not
        // bring back the now-playing entry just cleared.
        if (cover.isNull() || m_bookAudioPlayState == State::Exited)
            return;
        m_bookCoverImage = cover;
        displayPlayInfo();
    });
}

void NVKAudioBookViewController::remoteCommand(const char* name) {
    using namespace RemoteControl;
    if (m_bookAudioPlayState == State::Exited)
        return;
    const QByteArray command(name);
    // Play and pause both go through the same toggle as the menu button, so the play state decides
    // what happens. Stop and toggle do likewise, without the extra remote record.
    if (command == kPlay.name || command == kPause.name) {
        audioBookPlayPause();
        record(160027, Stat::Click_AudioBook_Remote_PauseOrPlay);
    } else if (command == kStop.name || command == kTogglePlayPause.name) {
        audioBookPlayPause();
    } else if (command == kForward.name) {
        audioBookNextChapter();
        record(160026, Stat::Click_AudioBook_Remote_Next_Chapter);
    } else if (command == kBackward.name) {
        audioBookLastChapter();
        record(160025, Stat::Click_AudioBook_Remote_Pre_Chapter);
    } else if (command == kEarPhoneDragOut.name || command == kPlayingInterruption.name) {
        pauseWhenPlaying();
    }
}

void NVKAudioBookViewController::displayPlayInfo() {
    const EKODataManager& hub = EKODataManager::sharedInstance();
    const BookPtr& book = PLVBookReaderDataManager::sharedInstance().currentBookModel();
    if (!book)
        return;
    // Setting the placeholder makes the image non-null, which keeps later calls from fetching the
    // cover again. It is set before the load, so an arriving cover replaces it and not the other
    // way round.
    if (book->isLocalBook()) {
        // A local book shows its cover as the bookshelf drew it when it opened the book; without one there is none.
        if (const QImage shelfCover = port<ShelfCover>().coverImage(book->bookID); !shelfCover.isNull())
            m_bookCoverImage = shelfCover;
    } else if (!book->coverUrl.isEmpty() && m_bookCoverImage.isNull()) {
        // An online book shows the placeholder until its cover has come, which is fetched once.
        m_bookCoverImage = picture("common/audioBook_remote_lock_image");
        updateBookCover(book->coverUrl);
    }

    NowPlaying::Info info;
    if (book->isLocalBook() || !book->coverUrl.isEmpty())
        info.artwork = m_bookCoverImage;
    // An author that is empty but not null still takes the joined form. Both values go into one
    // arg() call, which fills the places in a single pass, so a "%2" inside a book's name is left
    // as it is.
    if (hub.readingBook) {
        const QString& name = hub.readingBook->bookName;
        const QString& author = hub.readingBook->bookAuthor;
        if (!author.isNull() && !name.isNull())
            info.artist = QString("%1 - %2").arg(name, author);
        else if (!name.isEmpty())
            info.artist = name;
    }
    if (hub.readingChapter)
        info.title = hub.readingChapter->chapterName;
    NowPlaying::setInfo(info);
}

} // namespace pelio
