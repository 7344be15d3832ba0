#include "Modules/AudioBook/NVKAudioBookViewController.h"
#include "Platform/System/Resources.h"
#include "Reader/Theme/EKOThemeManager.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

namespace pelio::test {
namespace {

Speech::SilentSynthesizer& synthesizer() {
    return *Speech::SilentSynthesizer::installed();
}

// A reader with one page of these sentences, which counts what it is asked.
struct Reader : NVKAudioBookViewControllerDelegate {
    QStringList audioBookPlayDataSource() override { return sentences; }
    void audioBookNextPage() override { ++nextPages; }
    void audioBookExit() override {
        ++exits;
        if (controller)
            controller->exitBookAudio();
    }

    QStringList sentences;
    NVKAudioBookViewController* controller = nullptr;
    int nextPages = 0;
    int exits = 0;
};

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
    const auto notice = [&](const QString& text) {
        listening.controller.speak(text, [&ended, text](bool finished) { ended << text + (finished ? "" : "!"); });
    };
    notice("甲");
    notice("乙");
    notice("丙");
    notice("丁"); // the list is full: the first, which is being spoken, leaves it and still ends
    listening.controller.play(5);
    notice("戊"); // drops 乙, which was never spoken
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
    listening.reader.sentences = {"", "  ", ""};
    listening.controller.play(0);
    EXPECT_EQ(listening.reader.nextPages, 1);
    EXPECT_TRUE(synthesizer().spoken().isEmpty());
}

TEST(AudioBookController, LeavingSilencesARunningNoticeAndBearsBeingCalledBack) {
    Listening listening;
    listening.reader.sentences = {"第一句。"};
    bool heard = false;
    listening.controller.play(0);
    listening.controller.speak("很长很长的通知，还没有读完。", [&heard](bool) { heard = true; });
    step(300ms);
    ASSERT_TRUE(synthesizer().isSpeaking());

    listening.controller.exitBookAudio();
    EXPECT_EQ(listening.reader.exits, 1);
    EXPECT_EQ(listening.controller.bookAudioPlayState(), AudioBookPlayState::Exited);
    EXPECT_FALSE(synthesizer().isSpeaking());
    ASSERT_TRUE(waitForSilence());
    step(30s);
    EXPECT_FALSE(heard) << "a dropped notice is never completed";
    EXPECT_EQ(synthesizer().spokenTexts().last(), "很长很长的通知，还没有读完。");

    // Remote commands and the play button do nothing once listening has ended.
    listening.controller.audioBookPlayPause();
    EXPECT_EQ(listening.controller.bookAudioPlayState(), AudioBookPlayState::Exited);
}

} // namespace
} // namespace pelio::test
