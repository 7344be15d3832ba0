#include "CommonLibs/Settings/PLVReaderSetManager.h"
#include "Modules/AudioBook/ListeningMode.h"
#include "Platform/Services/NowPlaying.h"
#include "Platform/Services/Speech.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Slider.h"
#include "Platform/Ui/Pictures.h"
#include "Reader/Pages/EKOReadPageNormalViewController.h"
#include "support/AppReaderMenu.h"

namespace pelio::test::reading {
namespace {

Speech::SilentSynthesizer& synthesizer() {
    return *Speech::SilentSynthesizer::installed();
}

NVKAudioBookViewController& audioBook() {
    return *ListeningMode::sharedInstance().audioBook();
}

AudioBookPlayState playState() {
    return audioBook().bookAudioPlayState();
}

QStringList pageSentences() {
    QStringList texts;
    for (const PageSentence& sentence : reader().currentReadPageViewController()->sentenceMarks().getLineSentences())
        texts.append(sentence.text);
    return texts;
}

// The marks lie on the page's sentence view, one per line of the marked sentence.
qsizetype marksOnPage() {
    EKOReadPageNormalViewController* page = reader().currentReadPageViewController();
    return page ? page->sentenceMarks().subviews().size() : 0;
}

void openListeningNovel(App& app, int chapters = 2, int paragraphs = 3) {
    app.launch();
    open(app, app.importBook("渡口.txt", sampleNovel(chapters, paragraphs)));
}

// Through the top panel's button, and the guide on the first time.
void startListening() {
    tapPage();
    // On a fresh install the tip covers the screen at first, and a touch takes it away.
    if (ui::isShown("audiobook.tip")) {
        ui::tapAt({screenWidth() / 2, 300});
        step(300ms);
    }
    ui::tap("menu.listen");
    step(600ms);
    if (ui::waitForView("audiobook.guide.first")) {
        step(400ms);
        ui::tap("audiobook.guide.first");
        step(400ms);
        ui::tap("audiobook.guide.second");
        step(400ms);
    }
    ASSERT_EVENTUALLY(reader().isAudioBookMode() && playState() == AudioBookPlayState::Playing);
}

TEST(ListeningJourney, ALocalBookIsReadAloudPageByPageToItsEnd) {
    App app;
    openListeningNovel(app);
    startListening();
    ui::screenshot("listening_guide_done");

    const QStringList firstPage = pageSentences();
    ASSERT_FALSE(firstPage.isEmpty());
    ASSERT_EVENTUALLY(synthesizer().spoken().size() >= 2);
    EXPECT_EQ(synthesizer().spokenTexts().mid(0, 2), firstPage.mid(0, 2));
    EXPECT_EQ(synthesizer().spoken().first().voice.speed, 50);
    EXPECT_GT(marksOnPage(), 0);

    const Place start = place();
    ASSERT_TRUE(waitFor([&] { return place() != start; }, 600s));
    EXPECT_EQ(synthesizer().spokenTexts().mid(0, firstPage.size()), firstPage);

    ASSERT_TRUE(waitFor([] { return playState() == AudioBookPlayState::Exited; }, 1200s));
    EXPECT_EQ(synthesizer().spokenTexts().last(), localized("StringAudioBookLocalBookOver"));
    EXPECT_TRUE(app.shows("StringAudioBookExit"));
    EXPECT_EQ(place().first, 1);
    EXPECT_FALSE(reader().isAudioBookMode());
    EXPECT_EQ(marksOnPage(), 0);
}

void showListeningPanel() {
    if (!audioBook().isMenuShown())
        tapPage();
    ASSERT_TRUE(ui::waitForView("audiobook.menu"));
}

// The play button shows pause while speech plays.
bool showsPauseButton() {
    return pictureName(ui::find<Button>("audiobook.play")->image()).contains("audiobook_pause");
}

void waitForSentence(int index) {
    ASSERT_TRUE(waitFor([index] { return audioBook().lineNumber() == index && synthesizer().isSpeaking(); }, 120s));
}

TEST(ListeningJourney, ASpeedChosenWhilePausedRestartsTheSentenceAndIsKept) {
    launches({
        [] {
            App app;
            openListeningNovel(app);
            startListening();
            showListeningPanel();
            waitForSentence(2);
            const QString third = synthesizer().currentText();
            ui::tap("audiobook.play");
            step(1200ms);
            EXPECT_EQ(playState(), AudioBookPlayState::Paused);
            EXPECT_FALSE(showsPauseButton());
            const qsizetype spoken = synthesizer().spoken().size();

            ui::tap("audiobook.faster");
            step(2s);
            EXPECT_EQ(synthesizer().spoken().size(), spoken);
            EXPECT_EQ(app.analyticsEvents(160020).size(), 1);
            ui::screenshot("listening_panel");

            ui::tap("audiobook.play");
            step(200ms);
            ASSERT_EQ(synthesizer().spoken().size(), spoken + 1);
            EXPECT_EQ(synthesizer().spoken().last().text, third);
            EXPECT_EQ(synthesizer().spoken().last().voice.speed, 70);
            EXPECT_TRUE(showsPauseButton());
        },
        [] {
            App app;
            app.launch();
            app.openBook(app.importBook("渡口.txt", sampleNovel(2, 3)));
            waitForPage();
            startListening();
            showListeningPanel();
            EXPECT_DOUBLE_EQ(ui::find<Slider>("audiobook.speed")->value(), NVKAudioBookMenuView::sliderPositionOfGear(5));
            EXPECT_EQ(PLVReaderSetManager::sharedInstance().getAudioBookPlaySpeed(), 70);
        },
    });
}

TEST(ListeningJourney, TheSleepTimerCountsOnlySpokenTimeAndEndsListening) {
    App app;
    openListeningNovel(app, 4, 12);
    startListening();
    showListeningPanel();

    ui::tap("audiobook.timer");
    step(500ms);
    ui::screenshot("listening_timer");
    ui::tap("audiobook.timer.999");
    step(500ms);
    EXPECT_EQ(buttonTitle("audiobook.timer"), localized("StringReadPageTimingColsePlayOver"));
    EXPECT_EQ(app.analyticsEvents(160037).size(), 1);

    step(1200ms);
    ui::tap("audiobook.play");
    step(200ms);
    ASSERT_EQ(playState(), AudioBookPlayState::Paused);
    ui::tap("audiobook.timer");
    step(500ms);
    ui::tap("audiobook.timer.10");
    step(500ms);
    EXPECT_EQ(buttonTitle("audiobook.timer"), "10:00");
    step(30s);
    EXPECT_EQ(buttonTitle("audiobook.timer"), "10:00");

    ui::tap("audiobook.play");
    step(1s);
    EXPECT_EQ(buttonTitle("audiobook.timer"), "09:59");
    step(598s);
    EXPECT_EQ(playState(), AudioBookPlayState::Playing);
    EXPECT_EQ(buttonTitle("audiobook.timer"), "00:01");
    step(1s);
    EXPECT_EQ(synthesizer().currentText(), localized("StringAudioBookTimingOver"));
    ASSERT_TRUE(waitFor([] { return playState() == AudioBookPlayState::Exited; }, 60s));
    EXPECT_TRUE(app.shows("StringAudioBookExit"));
}

} // namespace
} // namespace pelio::test::reading
