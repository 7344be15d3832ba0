#include "CommonLibs/Settings/PLVReaderSetManager.h"
#include "Modules/AudioBook/ListeningMode.h"
#include "Platform/Services/NowPlaying.h"
#include "Platform/Services/Speech.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Slider.h"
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

} // namespace
} // namespace pelio::test::reading
