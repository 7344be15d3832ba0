/*
 * Drives the listening controller and its menu view without sound. The Reader below supplies the
 * sentences of a page, the controller hands them to a silent synthesizer, and the tests let time
 * pass and compare the texts and voices it recorded. Changes in the voices reach the controller
 * through a posted notification, and a choice in the menu through the delegate interface. The
 * synthesizer and the reader settings are reached through shared instances, while each controller
 * test builds its own controller and reader.
 */
#include "CommonLibs/Settings/PLVReaderSetManager.h"
#include "Modules/AudioBook/NVKAudioBookViewController.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Button.h"
#include "Reader/Theme/EKOThemeManager.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

namespace pelio::test {
namespace {

// A silent synthesizer must be installed before this is called, since the pointer is dereferenced
// directly.
Speech::SilentSynthesizer& synthesizer() {
    return *Speech::SilentSynthesizer::installed();
}

// A reader with one page of these sentences, which counts what it is asked.
struct Reader : NVKAudioBookViewControllerDelegate {
    // Hands out the list as it stands at the time of the call, so a test can change the sentences
    // and play again.
    QStringList audioBookPlayDataSource() override { return sentences; }
    void audioBookNextPage() override { ++nextPages; }
    void audioBookExit() override {
        // exitBookAudio on the controller leads here, and from here it is called again. The
        // controller has to bear that second call without reporting another exit, so a test
        // expects the count to be exactly one.
        ++exits;
        if (controller)
            controller->exitBookAudio();
    }

    QStringList sentences;
    NVKAudioBookViewController* controller = nullptr;
    int nextPages = 0;
    int exits = 0;
};

// The theme is declared before the controller because members are built in the order of
// declaration and the controller is constructed from it. The constructor body then ties reader and
// controller to each other.
struct Listening {
    Listening() : theme(resourcePath("readerSkin")), controller(theme) {
        ui::mainWindow();
        reader.controller = &controller;
        controller.setDelegate(&reader);
    }

    EKOThemeManager theme;
    NVKAudioBookViewController controller;
    Reader reader;
};

bool waitForSilence() {
    return waitFor([] { return !synthesizer().isSpeaking(); }, 120s);
}

TEST(AudioBookController, NoticesGoAheadOfTheBookAndAFullQueueDropsTheOldestWaitingOne) {
    Listening listening;
    listening.reader.sentences = {"第一句。", "第二句。", "第三句。", "第四句。", "第五句。", "第六句。"};
    QStringList ended;
    // A notice reported as unfinished would appear with an exclamation mark. One that is dropped
    // while waiting gets no call at all, so it is missing from the list altogether.
    const auto notice = [&](const QString& text) {
        listening.controller.speak(text, [&ended, text](bool finished) { ended << text + (finished ? "" : "!"); });
    };
    // The notice being spoken keeps its place, so these three fill the list. 丁 pushes out 甲,
    // leaving 乙 丙 丁, and 戊 then pushes out 乙, leaving 丙 丁 戊 to be spoken after 甲.
    notice("甲");
    notice("乙");
    notice("丙");
    notice("丁"); // the list is full: the first, which is being spoken, leaves it and still ends
    // Playback is asked to start at the sixth sentence, but the waiting notices go first, and
    // after them the page begins again at index 0.
    listening.controller.play(5);
    notice("戊"); // drops 乙, which was never spoken
    // Five texts are four notices and the first sentence of the page.
    ASSERT_TRUE(waitFor([] { return synthesizer().spokenTexts().size() >= 5; }, 120s));
    EXPECT_EQ(synthesizer().spokenTexts(), QStringList({"甲", "丙", "丁", "戊", "第一句。"}));
    EXPECT_EQ(ended, QStringList({"甲", "丙", "丁", "戊"}));
    EXPECT_EQ(listening.controller.lineNumber(), 0) << "the page starts over after notices";

    // An empty notice is not queued, and hears at once that it was not spoken.
    listening.controller.speak("", [&ended](bool finished) { ended << (finished ? "empty" : "empty!"); });
    EXPECT_EQ(ended.last(), "empty!");
}

TEST(AudioBookController, APageOfEmptySentencesAsksForTheNextPageAtOnce) {
    Listening listening;
    listening.reader.sentences = {"", "", ""};
    listening.controller.play(0);
    // No time is stepped before this, so the passing over of all three sentences and the call for
    // the next page have to happen inside play.
    EXPECT_EQ(listening.reader.nextPages, 1);
    EXPECT_TRUE(synthesizer().spoken().isEmpty());

    // Only a sentence without any character is passed over.
    listening.reader.sentences = {"", "　", ""};
    listening.controller.play(0);
    EXPECT_EQ(listening.controller.lineNumber(), 1);
    EXPECT_EQ(synthesizer().spokenTexts(), QStringList({"　"}));
}

TEST(AudioBookController, LeavingSilencesARunningNoticeAndBearsBeingCalledBack) {
    Listening listening;
    listening.reader.sentences = {"第一句。"};
    bool heard = false;
    listening.controller.play(0);
    listening.controller.speak("很长很长的通知，还没有读完。", [&heard](bool) { heard = true; });
    // Long enough for the notice to have begun and too short for it to end, so that leaving
    // interrupts it in the middle.
    step(300ms);
    ASSERT_TRUE(synthesizer().isSpeaking());

    listening.controller.exitBookAudio();
    EXPECT_EQ(listening.reader.exits, 1);
    EXPECT_EQ(listening.controller.bookAudioPlayState(), AudioBookPlayState::Exited);
    EXPECT_FALSE(synthesizer().isSpeaking());
    ASSERT_TRUE(waitForSilence());
    // Gives a late completion time to show itself. The last text spoken must still be the notice,
    // so the page did not start again either.
    step(30s);
    EXPECT_FALSE(heard) << "a dropped notice is never completed";
    EXPECT_EQ(synthesizer().spokenTexts().last(), "很长很长的通知，还没有读完。");

    // Remote commands and the play button do nothing once listening has ended.
    listening.controller.audioBookPlayPause();
    EXPECT_EQ(listening.controller.bookAudioPlayState(), AudioBookPlayState::Exited);
}

// The placeholder stands in the text twice and arg replaces both, so a voice's nickname equals its
// name.
QString voice(const QString& name) {
    return QString(R"({"language":"zh_cn","name":"%1","nickname":"%1"})").arg(name);
}

TEST(AudioBookController, AVoiceThatGoesAwayPausesAndPlayGoesOnInTheFirstOffered) {
    // The list and the saved choice are set before the controller is built. The saved voice is the
    // second of three, so speaking in it shows that the choice was read and not simply the first
    // entry taken.
    synthesizer().setVoiceList(QString("[%1,%2,%3]").arg(voice("xiaoyan"), voice("xiaochun"), voice("xiaoqi")));
    PLVReaderSetManager::sharedInstance().saveAudioBookLanguange("xiaochun");
    Listening listening;
    EXPECT_EQ(listening.controller.voices().size(), 4) << "three voices and the way to more";
    listening.reader.sentences = {"第一句很长很长很长。", "第二句。"};
    listening.controller.play(0);
    ASSERT_EQ(synthesizer().spoken().last().voice.name, "xiaochun");

    // The voice in use is no longer offered. Once the refresh is posted, the controller pauses and
    // the saved choice becomes the one voice left.
    synthesizer().setVoiceList(QString("[%1]").arg(voice("xiaoyan")));
    Speech::kVoicesRefreshed.post();
    step(600ms);
    EXPECT_EQ(listening.controller.bookAudioPlayState(), AudioBookPlayState::Paused);
    EXPECT_EQ(PLVReaderSetManager::sharedInstance().getAudioBookLanguange(), "xiaoyan");

    // Going on means handing the interrupted sentence over again from its beginning, now in the
    // new voice; it is not continued from the middle.
    listening.controller.audioBookPlayPause();
    EXPECT_EQ(synthesizer().spoken().last().text, "第一句很长很长很长。");
    EXPECT_EQ(synthesizer().spoken().last().voice.name, "xiaoyan");
}

TEST(AudioBookController, TheCompanionAppIsOpenedForMoreVoicesAndSpeechGoesOnWhenItComesBack) {
    Listening listening;
    NVKAudioBookMenuViewDelegate& menu = listening.controller;
    listening.reader.sentences = {"第一句很长很长很长。", "第二句。"};
    listening.controller.play(0);
    // The entry for more voices stands last, so with four entries its index is 3.
    const qint64 more = listening.controller.voices().size() - 1;

    Speech::setCompanion({.installed = true, .opens = true});
    menu.audioBookSelectLanguageIndex(more);
    EXPECT_EQ(listening.controller.bookAudioPlayState(), AudioBookPlayState::Stopped);
    EXPECT_FALSE(synthesizer().isSpeaking());
    // Counted after speech has stopped, so that one more utterance can only be the sentence
    // started again when the voices come back.
    const qsizetype spoken = synthesizer().spoken().size();

    Speech::kVoicesRefreshed.post();
    step(600ms);
    EXPECT_EQ(listening.controller.bookAudioPlayState(), AudioBookPlayState::Playing);
    ASSERT_EQ(synthesizer().spoken().size(), spoken + 1);
    EXPECT_EQ(synthesizer().spoken().last().text, "第一句很长很长很长。");

    // One that will not open says so and changes nothing.
    Speech::setCompanion({.installed = true, .opens = false});
    menu.audioBookSelectLanguageIndex(more);
    step(500ms);
    EXPECT_TRUE(ui::isShown(localized("StringAudioBookCompanionFailed")));
    EXPECT_EQ(listening.controller.bookAudioPlayState(), AudioBookPlayState::Playing);

    // Leaving while the companion is open forgets it: neither the ended listening nor a later one that stands paused
    // is woken when the voices come back.
    Speech::setCompanion({.installed = true, .opens = true});
    menu.audioBookSelectLanguageIndex(more);
    listening.controller.exitBookAudio();
    const qsizetype afterExit = synthesizer().spoken().size();
    Speech::kVoicesRefreshed.post();
    step(600ms);
    EXPECT_EQ(listening.controller.bookAudioPlayState(), AudioBookPlayState::Exited);
    EXPECT_EQ(synthesizer().spoken().size(), afterExit);

    listening.controller.play(0);
    listening.controller.audioBookPlayPause();
    ASSERT_EQ(listening.controller.bookAudioPlayState(), AudioBookPlayState::Paused);
    const qsizetype paused = synthesizer().spoken().size();
    Speech::kVoicesRefreshed.post();
    step(600ms);
    EXPECT_EQ(listening.controller.bookAudioPlayState(), AudioBookPlayState::Paused);
    EXPECT_EQ(synthesizer().spoken().size(), paused);
}

// Leaves the delegate's callbacks at their defaults, for a test that looks at the view alone.
struct NoMenuCalls : NVKAudioBookMenuViewDelegate {};

TEST(AudioBookMenu, SpeedsFallIntoSevenGearsAndTheTimerTitleFollowsTheCountdown) {
    // The samples fit seven points spaced a sixth of 100 apart, with each speed going to the
    // nearest: 8 is still nearer to 0, while 8.34 is just past halfway to 16.67 and gives gear 2.
    // Values outside 0 to 100 give the middle gear, 4, and not the nearest end.
    const struct {
        double speed;
        int gear;
    } gears[] = {{0, 1},    {8, 1},  {8.34, 2}, {24.9, 2}, {25, 3},   {35, 3},  {41.7, 4}, {50, 4},
                 {58.4, 5}, {70, 5}, {75, 6},   {90, 6},   {91.7, 7}, {100, 7}, {120, 4},  {-5, 4}};
    for (const auto& [speed, gear] : gears)
        EXPECT_EQ(NVKAudioBookMenuView::getSpeedGear(speed), gear) << speed;
    // The speed belonging to a gear must lead back to the same gear, so the two conversions have
    // to be changed together.
    for (int gear = 1; gear <= NVKAudioBookMenuView::kGearCount; ++gear) {
        EXPECT_EQ(NVKAudioBookMenuView::getSpeedGear(static_cast<double>(NVKAudioBookMenuView::speedOfGear(gear))),
                  gear);
    }
    EXPECT_DOUBLE_EQ(NVKAudioBookMenuView::sliderPositionOfGear(1), 0);
    // The position is (gear - 1) / 6, which gives 5 / 6 for gear 6. Sixths are not exact in
    // binary, hence the tolerance.
    EXPECT_NEAR(NVKAudioBookMenuView::sliderPositionOfGear(6), 5.0 / 6, 1e-6);
    EXPECT_DOUBLE_EQ(NVKAudioBookMenuView::sliderPositionOfGear(7), 1);

    const EKOThemeManager theme(resourcePath("readerSkin"));
    NoMenuCalls delegate;
    NVKAudioBookMenuView menu({0, 0, 375, NVKAudioBookMenuView::kHeight}, theme, delegate);
    // Times are minutes and seconds without hours: 5400 seconds read 90:00, the longest time
    // shown. One second more gives a fixed text instead, and zero or less gives another.
    const auto title = [&menu](qint64 seconds) {
        menu.updateMenuCountDownNum(seconds);
        return ui::find<Button>("audiobook.timer", &menu)->title();
    };
    EXPECT_EQ(title(5400), "90:00");
    EXPECT_EQ(title(59), "00:59");
    EXPECT_EQ(title(5401), localized("StringReadPageTimingColsePlayOver"));
    EXPECT_EQ(title(0), localized("StringReadPageTimingColseAudioBook"));
    EXPECT_EQ(title(-1), localized("StringReadPageTimingColseAudioBook"));
}

// Three voices and the entry for more: 278 points in all, standing in the middle of a 345-point list, 64 apart. The
// entry for more is reported by its index but leaves the chosen voice as it was.
TEST(AudioBookMenu, TheVoicesStandInTheMiddleAndTheEntryForMoreKeepsTheChoice) {
    struct Voices : NVKAudioBookMenuViewDelegate {
        QList<qint64> chosen;
        void audioBookSelectLanguageIndex(qint64 index) override { chosen.append(index); }
    } delegate;
    const EKOThemeManager theme(resourcePath("readerSkin"));
    NVKAudioBookMenuView menu({0, 0, 375, NVKAudioBookMenuView::kHeight}, theme, delegate);
    const QString saved = "second";
    // Saved before the voices are handed over, since the menu marks the button whose name equals
    // the saved choice.
    PLVReaderSetManager::sharedInstance().saveAudioBookLanguange(saved);
    const auto voice = [](const QString& name, const QString& nickname) {
        EKOAudioBookLanguageModel model;
        model.language = "zh_cn";
        model.name = name;
        model.nickname = nickname;
        return model;
    };
    menu.updateLanguageData(
        {voice("first", "甲"), voice(saved, "乙"), voice("third", "丙"), voice({}, localized("StringMoreTabTitle"))});
    const auto button = [&menu](const QString& name) { return ui::find<Button>("audiobook.voice." + name, &menu); };
    // The fourth voice has an empty name, and its button is found under "more".
    const QStringList names{"first", saved, "third", "more"};
    // Four buttons of 56 with gaps of 8 take 4 × 56 + 3 × 8 = 248 points, so in a list of 345 the
    // first one begins at (345 - 248) / 2 = 48.5.
    for (int index = 0; index < names.size(); ++index)
        EXPECT_EQ(button(names[index])->frame(), QRectF(48.5 + index * 64, 0, 56, 26)) << index;
    EXPECT_TRUE(button(saved)->isSelected());

    emit button("more")->clicked();
    EXPECT_TRUE(button(saved)->isSelected());
    EXPECT_FALSE(button("more")->isSelected());
    emit button("third")->clicked();
    EXPECT_TRUE(button("third")->isSelected());
    EXPECT_FALSE(button(saved)->isSelected());
    // Both taps are reported, in the order they were made: index 3 for more, then index 2 for the
    // third voice.
    EXPECT_EQ(delegate.chosen, QList<qint64>({3, 2}));
}

} // namespace
} // namespace pelio::test
