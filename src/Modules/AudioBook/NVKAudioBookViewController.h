#pragma once

#include "Modules/AudioBook/AudioBookTypes.h"
#include "Modules/AudioBook/NVKAudioBookDownloadLanguageView.h"
#include "Modules/AudioBook/NVKAudioBookMenuView.h"
#include "Modules/AudioBook/PLVAudoBookSetTimeViewController.h"
#include "Platform/Services/Speech.h"
#include "Platform/System/Clock.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

namespace pelio {

class EKOThemeManager;
class NVKCoverEventView;

// What listening asks of the reader. Every call is optional.
class NVKAudioBookViewControllerDelegate {
public:
    virtual ~NVKAudioBookViewControllerDelegate() = default;

    // After every play or pause by the user, once the new state is set.
    virtual void audioBookPlayPause() {}
    // Listening has ended; the state is Exited.
    virtual void audioBookExit() {}
    virtual void audioBookPlayLine(qint64 /*line*/) {}
    // The page's last sentence has been spoken.
    virtual void audioBookNextPage() {}
    virtual void audioBookNextChapter() {}
    virtual void audioBookLastChapter() {}
    virtual void audioBookPlayStateChange(AudioBookPlayState /*state*/) {}
    // The sentences of the page on screen, in reading order.
    virtual QStringList audioBookPlayDataSource() { return {}; }
};

// Reads the page that is open aloud, sentence by sentence, and keeps going across pages and chapters until the user
// leaves, the book ends, a failure notice ends it or the sleep timer runs out. Notices of the reader are spoken ahead
// of the book text. It owns the listening panel with its sub-panels, answers the remote commands and publishes what
// is being read.
//
// Each utterance carries a number, and a call-back of any but the current one is dropped: a stopped or replaced
// sentence never moves the cursor.
class NVKAudioBookViewController : public QObject,
                                   public NVKAudioBookMenuViewDelegate,
                                   public NVKAudioBookDownloadLanguageViewDelegate,
                                   public PLVAudoBookSetTimeViewControllerDelegate {
public:
    static constexpr qint64 kNoCountdown = -1;
    static constexpr qint64 kLongestCountdown = 59939;
    static constexpr int kLongestNoticeQueue = 3;
    static constexpr Duration kSubPanelDuration = 320ms;
    static constexpr Duration kVoicesRefreshDelay = 500ms;

    explicit NVKAudioBookViewController(EKOThemeManager& theme);
    ~NVKAudioBookViewController() override;

    void setDelegate(NVKAudioBookViewControllerDelegate* delegate) { m_delegate = delegate; }

    // Lies over the reader; touches beside its panels reach the page.
    View* view() const;
    bool isMenuShown() const;

    void play(qint64 line);
    void speak(const QString& text, std::function<void(bool finished)> completion = {});
    void stopSpeaking();
    void switchPageWhenPauseMode();
    void pauseWhenPlaying();
    // Bears being called again from the delegate's audioBookExit.
    void exitBookAudio();

    void showAnimated(std::function<void(bool finished)> completion = {});
    void hideAnimated(std::function<void(bool finished)> completion = {});

    AudioBookPlayState bookAudioPlayState() const { return m_bookAudioPlayState; }
    AudioBookPlayState humanBehaviorBookAudioPlayState() const { return m_humanBehaviorBookAudioPlayState; }
    qint64 lineNumber() const { return m_lineNumber; }
    qint64 countDownSeconds() const { return m_countDownSeconds; }
    const QList<EKOAudioBookLanguageModel>& voices() const { return m_spVcnList; }
    // While it is open or on its way out.
    PLVAudoBookSetTimeViewController* timeSettingPanel() const { return m_audioBookTimeSettingViewController; }

    // The menu's calls, also used by the remote commands.
    void audioBookPlayPause() override;
    void audioBookNextChapter() override;
    void audioBookLastChapter() override;
    void audioBookExit() override;

private:
    struct Utterance {
        Speech::Utterance id = 0;
        bool isNotice = false;
    };

    void setUpSynthesizer();
    void setState(AudioBookPlayState state);
    Speech::Voice currentVoice();
    void applyParameters();
    void speakCurrentLine();
    void startNextNotice();
    void noticeEnded(bool finished);
    void speechProgress(Speech::Utterance utterance, int percent);
    void speechFinished(Speech::Utterance utterance, int code);
    void pauseSpeaking();
    void resumeSpeaking();

    // Sleep timer: time passes on it only while book text plays.
    void audioBookTimeSetting() override;
    void timeSelectResult(PLVTimeSelectResult result, qint64 value) override;
    void startCountdown(qint64 seconds);
    void tick();
    void freezeTimer();
    void runTimer();
    void dropTimer();

    // Voices.
    void audioBookSelectLanguageIndex(qint64 index) override;
    void audioBookSelectPlaySpeed(qint64 speed) override;
    void readVoiceList();
    QString chosenVoiceName();
    void voicesRefreshed();
    void back() override;
    void download() override;

    void remoteCommand(const char* name);
    void displayPlayInfo();
    void updateBookCover(const QString& address);

    // What a sub-panel adds to the menu and what of it slides in from the right: the same view, or the content of a
    // panel whose own view covers the screen. `changes` runs inside the animation, with whether it comes or goes.
    struct SubPanel {
        View* layer;
        View* sliding;
        std::function<void(bool shown)> changes = {};
        bool coversScreen() const { return layer != sliding; }
    };
    void pushSubPanel(SubPanel panel, double height);
    void popSubPanel(SubPanel panel, std::function<void()> done = {});
    SubPanel timePanel() const;
    void closeTimePanel();

    EKOThemeManager& m_themeManager;
    NVKAudioBookViewControllerDelegate* m_delegate = nullptr;
    NVKCoverEventView* m_view = nullptr;
    NVKAudioBookMenuView* m_audioBookMenuView = nullptr;
    NVKAudioBookDownloadLanguageView* m_audioBookDownloadLanguageView = nullptr;
    QPointer<PLVAudoBookSetTimeViewController> m_audioBookTimeSettingViewController;
    View* m_maskView = nullptr;
    Speech::Synthesizer* m_speechSynthesizer = nullptr;

    QList<EKOAudioBookLanguageModel> m_spVcnList;
    QList<std::shared_ptr<EKOAudioBookPlayItem>> m_playList;
    std::shared_ptr<EKOAudioBookPlayItem> m_currtPlayItem;
    QStringList m_bookLines;
    qint64 m_lineNumber = 0;
    Utterance m_utterance;

    Timer m_shutDownTimer;
    qint64 m_countDownSeconds = kNoCountdown;
    qint64 m_timeShutDownIndex = -1;
    bool m_timerFrozen = false;
    Duration m_nextTickIn{0};
    Duration m_nextTickAt{0};

    bool m_isChangePlayParameter = false;
    bool m_isOpenSpeechPlus = false;
    bool m_isPlayContent = false;
    bool m_isGotoAppStore = false;
    bool m_isExiting = false;
    QImage m_bookCoverImage;
    bool m_isCoverUpdating = false;
    AudioBookPlayState m_bookAudioPlayState = AudioBookPlayState::Exited;
    AudioBookPlayState m_humanBehaviorBookAudioPlayState = AudioBookPlayState::Playing;
    Timer m_subPanelEnd;
};

} // namespace pelio
