#include "CommonLibs/Settings/PLVReaderSetManager.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "Content/PLVBookReaderDataManager.h"
#include "Handlers/OperationManager/PLVHighOpinionManager.h"
#include "Modules/AudioBook/ListeningMode.h"
#include "Modules/BookShelfClasses/BookShelfViews/PLVBookItemView.h"
#include "Modules/BookShelfClasses/BookShelfViews/ShelfView.h"
#include "Platform/Services/NowPlaying.h"
#include "Platform/Services/Speech.h"
#include "Platform/System/Device.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/Resources.h"
#include "Platform/System/UserDefaults.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Gesture.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/ScrollView.h"
#include "Platform/Ui/Slider.h"
#include "Reader/Controls/EKOButton.h"
#include "Reader/Core/EKOReadPageViewControllerDataSource.h"
#include "Reader/Pages/EKOReadPageNormalViewController.h"
#include "Reader/Pages/EKOReadViewController.h"
#include "Reader/Root/NVKRootViewController.h"
#include "Reader/Root/ReaderMenu.h"
#include "Reader/Theme/EKOThemeManager.h"
#include "Shared/Views/PLVPanelView.h"
#include "support/AppReaderMenu.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <algorithm>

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
    // A tap first closes whatever panel a purchase left behind.
    if (!ui::isShown("menu.listen"))
        tapPage();
    // On a fresh install the tip covers the screen at first, and a touch takes it away.
    if (ui::isShown("audiobook.tip")) {
        // Once it has sprung out.
        ui::settle();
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
    // A tap while the menu still slides away is not taken.
    ASSERT_EVENTUALLY(reader().menu().panelAnimating() == PanelAnimation::None);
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
    // Opened other than from the shelf, the book has no cover drawn for it, and the desktop shows none.
    ASSERT_TRUE(NowPlaying::info());
    EXPECT_TRUE(NowPlaying::info()->artwork.isNull());
    EXPECT_GT(marksOnPage(), 0);

    // Dragging the reading line onto a sentence reads on from there.
    const QPointF target = pointOfText("第1个渡口的第2天");
    ui::drag({target.x(), target.y() - 120}, target);
    step(100ms);
    EXPECT_THAT(synthesizer().currentText().toStdString(), testing::HasSubstr("第1个渡口的第2天"));
    EXPECT_EQ(app.analyticsEvents(160024).size(), 1);
    const QStringList picked = synthesizer().spokenTexts();

    const Place start = place();
    ASSERT_TRUE(waitFor([&] { return place() != start; }, 600s));
    const qsizetype from = firstPage.indexOf(picked.last());
    ASSERT_GE(from, 0);
    EXPECT_EQ(synthesizer().spokenTexts().mid(picked.size() - 1, firstPage.size() - from), firstPage.mid(from));

    ASSERT_TRUE(waitFor([] { return playState() == AudioBookPlayState::Exited; }, 1200s));
    EXPECT_EQ(synthesizer().spokenTexts().last(), localized("StringAudioBookLocalBookOver"));
    EXPECT_TRUE(app.shows("StringAudioBookExit"));
    EXPECT_EQ(place().first, 1);
    EXPECT_FALSE(reader().isAudioBookMode());
    EXPECT_EQ(marksOnPage(), 0);
}

// Reading on to the next page closes the reader's overlay, as any page that comes to rest does, and reading goes on.
TEST(ListeningJourney, TheNextPageReadAloudClosesTheOverlay) {
    App app;
    openListeningNovel(app);
    startListening();
    ASSERT_TRUE(reader().menu().showAuxiliaryViewController());
    ASSERT_EVENTUALLY(ui::isShown("menu.listen"));

    const Place start = place();
    ASSERT_TRUE(waitFor([&] { return place() != start; }, 600s));
    EXPECT_EVENTUALLY(!ui::isShown("menu.listen"));
    EXPECT_TRUE(reader().isAudioBookMode());
    EXPECT_EVENTUALLY(playState() == AudioBookPlayState::Playing);
}

bool pageHasReadingLinePan() {
    EKOReadPageNormalViewController* page = reader().currentReadPageViewController();
    if (!page)
        return false;
    const QList<Gesture*> gestures = page->view()->gestures();
    return std::ranges::any_of(gestures, [](Gesture* gesture) { return gesture->objectName() == "audiobook.pan"; });
}

// While listening, the outer fifths of a sliding page turn it as they do when reading, and the middle brings the
// listening panel. A tap that comes while a page is still turning is only counted.
TEST(ListeningJourney, TapsTurnAtTheSidesAndAreOnlyCountedDuringATurn) {
    App app;
    app.launch();
    usePageCurl(false);
    open(app, app.importBook("渡口.txt", sampleNovel(2, 40)));
    startListening();
    ASSERT_FALSE(audioBook().isMenuShown());

    const Place start = place();
    ui::tapAt({screenWidth() * 0.9, 300});
    ASSERT_EVENTUALLY(place() == Place(start.first, start.second + 1));
    EXPECT_FALSE(audioBook().isMenuShown());
    EXPECT_EVENTUALLY(synthesizer().isSpeaking());

    PageViewController* turner = reader().readViewController().pageViewController();
    turner->turnPage(TurnDirection::Backward);
    ASSERT_TRUE(reader().pageDataSource()->isPageAnimating());
    ui::tapAt({screenWidth() / 2, 300});
    EXPECT_EQ(app.analyticsEvents(160023).size(), 1);
    ui::settle();
    EXPECT_FALSE(audioBook().isMenuShown());

    ASSERT_FALSE(reader().pageDataSource()->isPageAnimating());
    tapPage();
    EXPECT_TRUE(ui::waitForView("audiobook.menu"));
    EXPECT_EQ(app.analyticsEvents(160023).size(), 1);

    // A page turned while paused stays paused, without the reading line until reading goes on.
    tapPage();
    ASSERT_EVENTUALLY(!audioBook().isMenuShown() && reader().menu().panelAnimating() == PanelAnimation::None);
    audioBook().audioBookPlayPause();
    ASSERT_NE(playState(), AudioBookPlayState::Playing);
    const Place paused = place();
    ui::tapAt({screenWidth() * 0.9, 300});
    ASSERT_EVENTUALLY(place() == Place(paused.first, paused.second + 1));
    step(1s);
    EXPECT_NE(playState(), AudioBookPlayState::Playing);
    EXPECT_FALSE(pageHasReadingLinePan());
    audioBook().audioBookPlayPause();
    EXPECT_EQ(playState(), AudioBookPlayState::Playing);
    EXPECT_TRUE(pageHasReadingLinePan());
}

// A picture, an empty chapter and a long one: listening goes past what has no words and ends at the book's end. The
// pages slide here; elsewhere they curl.
TEST(ListeningJourney, PagesWithoutWordsArePassedAndTheBookStillEnds) {
    App app;
    app.launch();
    usePageCurl(false);
    open(app, app.importBook("注释.epub", sampleEpub()));
    startListening();
    ASSERT_TRUE(waitFor([] { return playState() == AudioBookPlayState::Exited; }, 3600s));
    EXPECT_EQ(synthesizer().spokenTexts().last(), localized("StringAudioBookLocalBookOver"));
    EXPECT_TRUE(synthesizer().spokenTexts().filter("注释在此").size() > 0);
    EXPECT_EQ(place().first, hub().readingBook->chapterCount - 1);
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
            EXPECT_NE(playState(), AudioBookPlayState::Playing);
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
            EXPECT_DOUBLE_EQ(ui::find<Slider>("audiobook.speed")->value(),
                             NVKAudioBookMenuView::sliderPositionOfGear(5));
            EXPECT_EQ(PLVReaderSetManager::sharedInstance().getAudioBookPlaySpeed(), 70);
        },
    });
}

// With the listening panel up: a pause, then the timer's row of so many minutes.
void pauseAndSetTheTimer(int minutes) {
    ui::tap("audiobook.play");
    step(200ms);
    ASSERT_NE(playState(), AudioBookPlayState::Playing);
    ui::tap("audiobook.timer");
    step(500ms);
    ui::tap(QString("audiobook.timer.%1").arg(minutes));
    step(500ms);
}

TEST(ListeningJourney, TheSleepTimerCountsOnlySpokenTimeAndEndsListening) {
    App app;
    openListeningNovel(app, 4, 12);
    startListening();
    showListeningPanel();

    ui::tap("audiobook.timer");
    step(500ms);
    ui::screenshot("listening_timer");
    reader().getThemeManager().setThemeStyle(EKOThemeManager::kNightStyle);
    step(300ms);
    ui::screenshot("listening_timer_night");
    ui::tap("audiobook.timer.999");
    step(500ms);
    ui::screenshot("listening_panel_night");
    EXPECT_EQ(buttonTitle("audiobook.timer"), localized("StringReadPageTimingColsePlayOver"));
    EXPECT_EQ(app.analyticsEvents(160037).size(), 1);

    step(1200ms);
    ASSERT_NO_FATAL_FAILURE(pauseAndSetTheTimer(10));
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

// The sheet goes with a tap beside it or with Escape, as the other panels of the reader do, and leaves the timer as it
// was; listening goes on. Its title bar casts a shadow only once the rows have moved more than 8 points past the top.
TEST(ListeningJourney, TheSleepTimerSheetClosesOnATapBesideItOrEscapeAndKeepsTheTimer) {
    App app;
    openListeningNovel(app, 2, 6);
    startListening();
    showListeningPanel();
    ASSERT_NO_FATAL_FAILURE(pauseAndSetTheTimer(30));
    ASSERT_EQ(buttonTitle("audiobook.timer"), "30:00");

    ui::tap("audiobook.timer");
    step(500ms);
    ASSERT_TRUE(ui::isShown("audiobook.timerPanel"));
    EXPECT_TRUE(ui::find("audiobook.mask")->isDescendantOf(ui::find("audiobook.menu"))) << "the mask dims the menu";
    PLVAudoBookSetTimeViewController* panel = audioBook().timeSettingPanel();
    ASSERT_TRUE(panel);
    const auto shadowAfterScrollingTo = [&](double offset) {
        panel->tableView()->setContentOffset({0, offset});
        step(300ms);
        return ui::isShown(panel->contentScollShadow()) && panel->contentScollShadow()->alpha() == 1;
    };
    EXPECT_FALSE(shadowAfterScrollingTo(8));
    EXPECT_TRUE(shadowAfterScrollingTo(8.5));
    EXPECT_FALSE(shadowAfterScrollingTo(panel->tableView()->minimumOffset().y() + 20));

    for (const auto& [way, close] : std::vector<std::pair<const char*, std::function<void()>>>{
             {"a tap beside it",
              [] {
                  ui::tapAt({screenWidth() / 2, 120});
              }},
             {"Escape", [] { ui::pressKey(Qt::Key_Escape); }},
         }) {
        SCOPED_TRACE(way);
        if (!ui::isShown("audiobook.timerPanel")) {
            ui::tap("audiobook.timer");
            step(500ms);
        }
        ASSERT_TRUE(ui::isShown("audiobook.timerPanel"));
        close();
        step(500ms);
        EXPECT_FALSE(ui::isShown("audiobook.timerPanel"));
        EXPECT_FALSE(audioBook().timeSettingPanel()) << "dropped once out of sight";
        EXPECT_EQ(app.topScreen<NVKRootViewController>(), &reader()) << "still in the reader";
        EXPECT_TRUE(reader().isAudioBookMode());
        EXPECT_TRUE(ui::isShown("audiobook.menu"));
        EXPECT_EQ(buttonTitle("audiobook.timer"), "30:00");
    }
    EXPECT_EQ(app.analyticsEvents(160033).size(), 1) << "only the row chose";

    // Escape then closes the listening panel itself, at once, and the book, the listening and its timer stay.
    ui::pressKey(Qt::Key_Escape);
    step(500ms);
    EXPECT_FALSE(ui::isShown("audiobook.menu"));
    EXPECT_EQ(app.topScreen<NVKRootViewController>(), &reader()) << "still in the reader";
    EXPECT_TRUE(reader().isAudioBookMode());
    EXPECT_NE(playState(), AudioBookPlayState::Exited);
    EXPECT_GT(audioBook().countDownSeconds(), 0);
    showListeningPanel();
    EXPECT_EQ(buttonTitle("audiobook.timer"), "30:00");
}

// As the keyboard's media keys arrive, wherever the focus is.
void pressMediaKey(Qt::Key key) {
    QObject receiver;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&receiver, &press);
    pump();
}

QString voiceJson(const QString& name, const QString& nickname, const QString& language) {
    return QString(
               R"({"accent":"","accent_name":"","age":"","desc":"","language":"%3","name":"%1","nickname":"%2","sex":""})")
        .arg(name, nickname, language);
}

// The bottom row: the timer and the way out, each icon at the start of a block of its own width in the middle of its
// half, with a full-height line between them; the panel shows nothing beyond its edges.
TEST(ListeningJourney, ThePanelKeepsItsPartsInPlaceAndASlideCutShortStartsOver) {
    App app;
    openListeningNovel(app);
    startListening();
    showListeningPanel();
    auto* menu = static_cast<NVKAudioBookMenuView*>(ui::find("audiobook.menu"));
    EXPECT_TRUE(menu->clipsToBounds());
    const double w = menu->width();
    const double h = menu->height();
    const double half = (w - 1) / 2;
    EXPECT_EQ(ui::find("audiobook.timer")->frame(), QRectF(0, h - 44, half, 44));
    EXPECT_EQ(ui::find("audiobook.exit")->frame(), QRectF(w / 2 - 1, h - 44, half, 44));
    EXPECT_EQ(ui::find("audiobook.buttonSeparator")->frame(), QRectF(half, h - 44, 1, 44));
    EXPECT_EQ(ui::find("audiobook.separator")->frame(), QRectF(0, h - 49, w, 5));
    for (const char* line : {"audiobook.separator", "audiobook.buttonSeparator"})
        EXPECT_EQ(ui::find(line)->alpha(), 0.2) << line;
    for (const auto& [name, block] : {std::pair("audiobook.timer", 81.0), {"audiobook.exit", 105.0}}) {
        auto* button = ui::find<Button>(name);
        EXPECT_EQ(button->imageView()->frame().x(), (half - block) / 2) << name;
        EXPECT_EQ(button->titleLabel()->frame().x(), (half - block) / 2 + 30) << name;
    }
    EXPECT_EQ(ui::find<Button>("audiobook.voice.xiaochun")->titleColor(),
              reader().getThemeManager().colorWithName("AudioTimingCloseTitle", ObserveMode::Night, "EKOButton"));

    // Shown again while it slides away, the panel comes back to rest rather than staying below.
    const QRectF resting = menu->frame();
    menu->doAnimationShow(false);
    step(100ms);
    menu->doAnimationShow(true);
    ui::settle();
    EXPECT_EQ(menu->frame(), resting);
    // A slide ended by another change of the frame goes back to where it started.
    menu->doAnimationShow(true);
    step(100ms);
    menu->setFrame(resting.translated(0, -50));
    ui::settle();
    EXPECT_EQ(menu->frame(), resting.translated(0, resting.height()));
    menu->doAnimationShow(true);
    ui::settle();
    EXPECT_EQ(menu->frame(), resting);
}

// The offered voices are counted at each reading of the list: when listening starts (for the controller and for its
// view) and when the voices come back refreshed. Two are not counted at all.
TEST(ListeningJourney, TheOfferedVoicesAreCountedEachTimeTheListIsRead) {
    synthesizer().setVoiceList(QString("[%1,%2,%3,%4]")
                                   .arg(voiceJson("xiaoyan", "晓燕", "zh_cn"), voiceJson("kate", "Kate", "en_us"),
                                        voiceJson("xiaochun", "晓春", "zh_cn"), voiceJson("xiaoqi", "晓琪", "zh_cn")));
    App app;
    openListeningNovel(app);
    startListening();
    EXPECT_EQ(app.analyticsEvents(160011).size(), 2);
    EXPECT_TRUE(app.analyticsEvents(160012).isEmpty()) << "the voice of another language is not counted";

    synthesizer().setVoiceList(
        QString("[%1,%2]").arg(voiceJson("xiaoyan", "晓燕", "zh_cn"), voiceJson("xiaochun", "晓春", "zh_cn")));
    Speech::kVoicesRefreshed.post();
    step(600ms);
    EXPECT_EQ(app.analyticsEvents(160011).size(), 2);
    showListeningPanel();
    EXPECT_EQ(ui::findAll<EKOButton>(ui::find("audiobook.voices")).size(), 3);
}

TEST(ListeningJourney, TheChineseVoicesAreOfferedAndAChosenOneRepeatsTheSentence) {
    synthesizer().setVoiceList(QString("[%1,%2,%3]")
                                   .arg(voiceJson("xiaoyan", "晓燕", "zh_cn"), voiceJson("kate", "Kate", "en_us"),
                                        voiceJson("xiaochun", "晓春", "zh_cn")));
    App app;
    openListeningNovel(app);
    startListening();
    showListeningPanel();
    EXPECT_EQ(ui::findAll<EKOButton>(ui::find("audiobook.voices")).size(), 3);
    EXPECT_FALSE(ui::find("audiobook.voice.kate"));
    EXPECT_EQ(synthesizer().spoken().last().voice.name, "xiaoyan");

    waitForSentence(1);
    const QString second = synthesizer().currentText();
    ui::tap("audiobook.voice.xiaochun");
    step(100ms);
    EXPECT_EQ(synthesizer().spoken().last().text, second);
    EXPECT_EQ(synthesizer().spoken().last().voice.name, "xiaochun");
    EXPECT_EQ(PLVReaderSetManager::sharedInstance().getAudioBookLanguange(), "xiaochun");
    EXPECT_EQ(app.analyticsEvents(160008).size(), 1);
    EXPECT_TRUE(ui::find<Button>("audiobook.voice.xiaochun")->isSelected());

    ui::tap("audiobook.voice.more");
    step(500ms);
    ASSERT_TRUE(ui::isShown("audiobook.download"));
    EXPECT_EQ(ui::find("audiobook.menu")->height(), NVKAudioBookDownloadLanguageView::kHeight);
    EXPECT_TRUE(ui::find<Button>("audiobook.voice.xiaochun")->isSelected());
    ui::screenshot("listening_voices");

    QStringList opened;
    LifeCycle::setOutsideLinkOpener([&opened](const QString& link, const std::function<void()>&) {
        opened << link;
        return true;
    });
    ui::tap("audiobook.download.go");
    step(1s);
    EXPECT_EQ(opened, QStringList{app.server.url("/sandbox/store/voices")});
    EXPECT_FALSE(ui::isShown("audiobook.download"));
    EXPECT_EQ(ui::find("audiobook.menu")->height(), NVKAudioBookMenuView::kHeight);
    Speech::kVoicesRefreshed.post();
    EXPECT_EQ(app.analyticsEvents(160029).size(), 1);

    // After the exit a new list without the chosen voice changes the choice but wakes nothing.
    ui::tap("audiobook.exit");
    step(1s);
    synthesizer().setVoiceList(QString("[%1]").arg(voiceJson("xiaoyan", "晓燕", "zh_cn")));
    const qsizetype spoken = synthesizer().spoken().size();
    Speech::kVoicesRefreshed.post();
    step(2s);
    EXPECT_EQ(playState(), AudioBookPlayState::Exited);
    EXPECT_EQ(synthesizer().spoken().size(), spoken);
    EXPECT_EQ(PLVReaderSetManager::sharedInstance().getAudioBookLanguange(), "xiaoyan");
}

TEST(ListeningJourney, TheDesktopShowsTheChapterAndItsMediaKeysDriveListening) {
    App app;
    app.launch();
    // A local book without a picture of its own: the artwork is its generated cover, as the shelf drew it.
    const BookPtr book = app.importBook("渡口.txt", sampleNovel(3, 3));
    ui::settle();
    PLVBookItemView* cell = ui::find<ShelfView>()->grid()->cellOf(book);
    ASSERT_TRUE(cell);
    const QImage drawn = cell->getCoverSnapshotImage();
    ASSERT_TRUE(ui::tap(cell));
    ASSERT_EVENTUALLY(app.topScreen<NVKRootViewController>());
    waitForPage();
    step(200ms);
    if (ui::isShown("reader.guide"))
        ui::tap("reader.guide");
    ui::settle();
    startListening();
    waitForSentence(1);

    const std::optional<NowPlaying::Info> info = NowPlaying::info();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->title, hub().readingChapter->chapterName);
    EXPECT_EQ(info->artist, hub().readingBook->bookName + " - " + hub().readingBook->bookAuthor);
    EXPECT_EQ(info->artwork, drawn);
    EXPECT_TRUE(pictureName(info->artwork).isEmpty()) << "not the placeholder";

    NowPlaying::deliver(SystemEvents::RemoteControlEvent::NextTrack);
    ASSERT_EVENTUALLY(place().first == 1 && synthesizer().isSpeaking());
    EXPECT_EQ(app.analyticsEvents(160026).size(), 1);
    EXPECT_EQ(NowPlaying::info()->title, hub().readingChapter->chapterName);

    pressMediaKey(Qt::Key_MediaTogglePlayPause);
    EXPECT_NE(playState(), AudioBookPlayState::Playing);
    pressMediaKey(Qt::Key_MediaPlay);
    EXPECT_EQ(playState(), AudioBookPlayState::Playing);

    waitForSentence(1);
    const QString cut = synthesizer().currentText();
    SystemEvents::kAudioOutputLost.post();
    EXPECT_EQ(playState(), AudioBookPlayState::Stopped);
    EXPECT_FALSE(synthesizer().isSpeaking());
    NowPlaying::deliver(SystemEvents::RemoteControlEvent::Play);
    EXPECT_EQ(synthesizer().spoken().last().text, cut);
    EXPECT_EQ(playState(), AudioBookPlayState::Playing);

    // Quick taps on the panel's chapter button turn one chapter, and each tap is counted.
    showListeningPanel();
    for (int tap = 0; tap < 3; ++tap) {
        ui::tap("audiobook.next");
        step(200ms);
    }
    ASSERT_EVENTUALLY(place().first == 2 && synthesizer().isSpeaking());
    step(2s);
    EXPECT_EQ(place().first, 2);
    EXPECT_EQ(app.analyticsEvents(160004).size(), 3);

    ui::tap("audiobook.exit");
    step(1s);
    EXPECT_EQ(playState(), AudioBookPlayState::Exited);
    EXPECT_FALSE(NowPlaying::isReceivingRemoteControlEvents());
    const qsizetype spoken = synthesizer().spoken().size();
    NowPlaying::deliver(SystemEvents::RemoteControlEvent::Play);
    SystemEvents::kRemoteControl.post(SystemEvents::RemoteControlEvent::NextTrack);
    step(1s);
    EXPECT_EQ(synthesizer().spoken().size(), spoken);
    EXPECT_EQ(place().first, 2);
}

TEST(ListeningJourney, TheFirstUseTipPointsAtTheButtonUntilItIsTapped) {
    App app;
    app.launch({.showsListeningTip = true});
    const BookPtr first = app.importBook("渡口.txt", sampleNovel(2, 3));
    const BookPtr second = app.importBook("灯.txt", sampleNovel(1, 3));
    open(app, first);
    tapPage();
    ASSERT_TRUE(ui::isShown("audiobook.tip"));
    EXPECT_TRUE(ui::isShown(localized("StringAudioBookFirstTipStr")));
    ui::screenshot("listening_tip");
    // It shrinks three seconds after it showed, and the button's mark starts blinking.
    step(4s);
    EXPECT_FALSE(ui::isShown(localized("StringAudioBookFirstTipStr")));
    EXPECT_TRUE(ui::find("menu.listen.new"));
    ui::tapAt({screenWidth() / 2, 300});
    step(300ms);
    EXPECT_FALSE(ui::isShown("audiobook.tip"));

    ui::tap("menu.listen");
    step(1s);
    EXPECT_TRUE(ui::isShown("audiobook.guide"));
    ui::screenshot("listening_guide_1");
    ui::tap("audiobook.guide.first");
    step(400ms);
    ui::screenshot("listening_guide_2");
    ui::tap("audiobook.guide.second");
    ASSERT_EVENTUALLY(reader().isAudioBookMode());
    reader().goBack();
    step(1s);

    open(app, second);
    tapPage();
    step(1s);
    EXPECT_FALSE(ui::isShown("audiobook.tip"));
    EXPECT_FALSE(ui::find("menu.listen.new"));
}

// The tip's bubble is a pop-out panel: it springs out of the arrow's tip, past its size and back, while a touch does
// nothing; its timed shrink takes the bubble off the screen and leaves the clear layer to the next touch.
TEST(ListeningJourney, TheTipsBubbleSpringsOutOfTheArrowAndShrinksBackIntoIt) {
    App app;
    app.launch({.showsListeningTip = true});
    open(app, app.importBook("渡口.txt", sampleNovel(2, 3)));
    ui::tapAt({screenWidth() / 2, 80});
    PLVPanelView* panel = nullptr;
    for (Duration waited = 0ms; !panel && waited < 3s; waited += 10ms) {
        step(10ms);
        panel = ui::find<PLVPanelView>();
    }
    ASSERT_TRUE(panel);
    const QPointF arrowTip(screenWidth() - 75, 57);
    double first = panel->shownTransform().scaleX;
    double largest = first;
    ui::tapAt({screenWidth() / 2, 300});
    EXPECT_TRUE(ui::isShown("audiobook.tip")) << "a touch while it springs out does nothing";
    for (int frame = 0; frame < 40; ++frame) {
        step(16ms);
        largest = std::max(largest, panel->shownTransform().scaleX);
        // The arrow's tip stays where it points.
        EXPECT_LT((panel->superview()->convertTo(panel->position(), nullptr) - arrowTip).manhattanLength(), 0.5);
    }
    EXPECT_LT(first, 0.5);
    EXPECT_GT(largest, 1.01) << "a spring, past its size";
    EXPECT_DOUBLE_EQ(panel->shownTransform().scaleX, 1);

    step(3s);
    ui::settle();
    EXPECT_FALSE(panel->isInWindow()) << "shrunk back and gone";
    ASSERT_TRUE(ui::find("audiobook.tip")) << "the clear layer waits for the next touch";
    ui::tapAt({screenWidth() / 2, 300});
    ui::settle();
    EXPECT_FALSE(ui::find("audiobook.tip"));
}

// On the narrowest phone in English each step of the guide says all of its sentence, and "tap to go on" stays under it.
TEST(ListeningJourney, TheGuideSaysAllOfItsWordsOnASmallPhone) {
    Device::setProfile({.screenSize = {320, 568}});
    setLanguage(Language::English);
    App app;
    app.launch({.showsListeningTip = true});
    open(app, app.importBook("ferry.txt", sampleNovel(1, 3)));
    tapPage();
    // The tip takes the first touch, once it has sprung out.
    ASSERT_TRUE(ui::isShown("audiobook.tip"));
    ui::settle();
    ui::tapAt({screenWidth() / 2, 300});
    step(300ms);
    ASSERT_TRUE(ui::tap("menu.listen"));
    step(1s);
    for (const char* guide : {"audiobook.guide.first", "audiobook.guide.second"}) {
        View* shown = ui::find(guide);
        ASSERT_TRUE(shown && ui::isShown(shown)) << guide;
        auto* words = ui::find<Label>("audiobook.guide.words", shown);
        auto* next = ui::find<Label>(localized("StringAudioBookGuideNext"), shown);
        ASSERT_TRUE(words && next) << guide;
        Label whole(QRectF(), words->text(), words->font(), Qt::white);
        whole.setNumberOfLines(0);
        EXPECT_LE(whole.sizeThatFits({words->width(), 1000}).height(), words->height()) << guide;
        EXPECT_LE(words->frame().bottom(), next->frame().top()) << guide;
        ui::screenshot(QString("listening_guide_320_en_%1").arg(guide == QString("audiobook.guide.first") ? 1 : 2));
        ui::tap(shown);
        step(400ms);
    }
    EXPECT_EVENTUALLY(reader().isAudioBookMode());
}

// The tip covers the screen: the first touch only takes it away, and the button answers after that.
TEST(ListeningJourney, TheTipTakesTheFirstTouchThenTheButtonStartsListening) {
    App app;
    app.launch({.showsListeningTip = true});
    open(app, app.importBook("渡口.txt", sampleNovel(2, 3)));
    tapPage();
    ASSERT_TRUE(ui::isShown("audiobook.tip"));
    EXPECT_FALSE(ui::isReachable(ui::find("menu.listen"))) << "the button lies under the tip";
    ui::settle();
    ui::tapAt({screenWidth() / 2, 300});
    step(300ms);
    EXPECT_FALSE(ui::isShown("audiobook.tip"));
    EXPECT_FALSE(ui::find("audiobook.guide.first"));
    ASSERT_TRUE(ui::tap("menu.listen"));
    step(600ms);
    ASSERT_TRUE(ui::waitForView("audiobook.guide.first"));
    step(400ms);
    ui::tap("audiobook.guide.first");
    step(400ms);
    ui::tap("audiobook.guide.second");
    EXPECT_EVENTUALLY(reader().isAudioBookMode() && playState() == AudioBookPlayState::Playing);
}

TEST(ListeningJourney, ASpeechErrorStopsAtTheSentenceAndANoticeErrorStillEnds) {
    App app;
    openListeningNovel(app, 1, 1);
    startListening();
    showListeningPanel();
    const QStringList sentences = pageSentences();
    ASSERT_GE(sentences.size(), 3);

    synthesizer().failText(sentences[1]);
    waitForSentence(1);
    ASSERT_EVENTUALLY(playState() == AudioBookPlayState::Stopped);
    EXPECT_EQ(audioBook().lineNumber(), 1);
    EXPECT_FALSE(showsPauseButton());
    const qsizetype spoken = synthesizer().spoken().size();
    step(5s);
    EXPECT_EQ(synthesizer().spoken().size(), spoken);

    ui::tap("audiobook.play");
    step(100ms);
    EXPECT_EQ(synthesizer().spoken().last().text, sentences[1]);
    EXPECT_TRUE(showsPauseButton());

    // The end-of-book notice breaks off, and listening ends all the same.
    synthesizer().failText(localized("StringAudioBookLocalBookOver"));
    ASSERT_TRUE(waitFor([] { return playState() == AudioBookPlayState::Exited; }, 600s));
    EXPECT_EQ(synthesizer().spoken().last().text, localized("StringAudioBookLocalBookOver"));
    EXPECT_FALSE(reader().isAudioBookMode());
}

// Nothing can be heard, so the reader is given back whole: the arrows turn pages, no sentence stays marked and a tap
// opens the reader's own menu.
TEST(ListeningJourney, WithoutASoundOutputListeningEndsAndSaysSo) {
    App app;
    openListeningNovel(app, 2, 6);
    startListening();
    showListeningPanel();
    const QStringList sentences = pageSentences();
    ASSERT_GE(sentences.size(), 2);

    synthesizer().failText(sentences[1], Speech::kNoSound);
    ASSERT_EVENTUALLY(playState() == AudioBookPlayState::Exited);
    EXPECT_TRUE(app.shows("StringAudioBookNoSound"));
    EXPECT_FALSE(reader().isAudioBookMode());
    step(1s);
    ui::settle();
    EXPECT_FALSE(ui::isShown("audiobook.menu"));
    EXPECT_EQ(marksOnPage(), 0);
    ui::screenshot("listening-no-sound");

    const Place before = place();
    ui::pressKey(Qt::Key_Right);
    step(1s);
    waitForPage();
    EXPECT_GT(place(), before) << "the arrows turn pages again";
    tapPage();
    EXPECT_TRUE(ui::waitForView("menu.listen"));
    EXPECT_FALSE(ui::isShown("audiobook.menu"));
}

void listenFromChapter(qint64 index) {
    ASSERT_EVENTUALLY(!ui::isShown("toast"));
    ASSERT_TRUE(reader().gotoChapter(hub().chapterByIndex(index)));
    ASSERT_EVENTUALLY(place().first == index);
    waitForPage();
    startListening();
}

TEST(ListeningJourney, AChapterThatFailsToLoadEndsListeningWithItsNotice) {
    App app;
    app.server.reply("/content/chapter_100_1002_*", server::Response::bytes("<chapter><content>***", "text/xml"),
                     TestServer::kAlways);
    app.launch();
    open(app, app.addServerBook("100"));
    startListening();

    ASSERT_TRUE(waitFor([] { return playState() == AudioBookPlayState::Exited; }, 900s));
    EXPECT_EQ(synthesizer().spokenTexts().last(), localized("StringAudioLoadContentFailed"));
    EXPECT_EQ(place().first, 1);
    EXPECT_FALSE(reader().isAudioBookMode());
}

TEST(ListeningJourney, AnUnboughtChapterEndsListeningWithItsNotice) {
    App app;
    app.launch();
    open(app, app.addServerBook("300"));

    listenFromChapter(2);
    // The desktop shows the book's own cover once it has come.
    EXPECT_EVENTUALLY(NowPlaying::info() && !NowPlaying::info()->artwork.isNull() &&
                      pictureName(NowPlaying::info()->artwork).isEmpty());
    ASSERT_TRUE(waitFor([] { return playState() == AudioBookPlayState::Exited; }, 900s));
    EXPECT_EQ(synthesizer().spokenTexts().last(), localized("StringAudioBookStopReadNeedBuyNotify"));
    EXPECT_EQ(place().first, 3);
    EXPECT_FALSE(reader().isAudioBookMode());

    // With automatic purchases on, a refused purchase ends listening with its own notice.
    ASSERT_TRUE(PLVReaderSetManager::sharedInstance().setAutoBuy("300", true));
    app.server.fail("/iosapi/buy/index", 500, TestServer::kAlways);
    listenFromChapter(2);
    ASSERT_TRUE(waitFor([] { return playState() == AudioBookPlayState::Exited; }, 900s));
    EXPECT_EQ(synthesizer().spokenTexts().last(), localized("StringAudioBookAutoBuyFailed"));
    EXPECT_EQ(place().first, 3);

    // And a purchase that goes through lets listening go on into the chapter.
    app.server.clearScripts();
    synthesizer().clearSpoken();
    listenFromChapter(2);
    ASSERT_TRUE(waitFor([] { return playState() == AudioBookPlayState::Exited; }, 1800s));
    EXPECT_GT(synthesizer().spokenTexts().filter(hub().chapterByIndex(3)->chapterName).size(), 0);
}

// Once the chapter waited for is bought, it is read from its start and the reading line can pick its sentences.
TEST(ListeningJourney, AChapterBoughtWhileListeningIsReadWithItsReadingLine) {
    App app;
    app.launch();
    open(app, app.addServerBook("300"));
    ASSERT_TRUE(PLVReaderSetManager::sharedInstance().setAutoBuy("300", true));
    app.server.hold("/iosapi/buy/index");
    listenFromChapter(2);
    ASSERT_TRUE(waitFor([] { return ui::isShown(localized("StringPurchaseIsAutoBuyingCurrentChapter")); }, 900s));
    step(1s);
    const qint64 waited = hub().readingChapter->chapterID;

    app.server.release("/iosapi/buy/index");
    ASSERT_TRUE(waitFor([&] { return playState() == AudioBookPlayState::Playing && marksOnPage() > 0; }, 60s));
    EXPECT_EQ(hub().readingChapter->chapterID, waited);
    EXPECT_TRUE(pageHasReadingLinePan());
}

// An automatic purchase that failed ends listening with its notice. One that left a chooser to the user instead only
// ends the wait: listening stays on, silent, until a chapter bought there is shown again.
// Each run listens from chapter 3 on into the first chapter still to buy, whose purchase is held unanswered; `result`
// is reported for it.
void listenIntoAPurchaseThatReports(int result, bool ends) {
    SCOPED_TRACE(result);
    App app;
    app.launch();
    BookPtr book = PLVBookMarkDataManager::sharedInstance().bookModelByID("300");
    if (!book)
        book = app.addServerBook("300");
    open(app, book);
    ASSERT_TRUE(PLVReaderSetManager::sharedInstance().setAutoBuy("300", true));
    app.server.hold("/iosapi/buy/index");
    listenFromChapter(2);
    // Chapters bought in earlier runs are read; the first one still to buy waits for its purchase.
    ASSERT_TRUE(waitFor([] { return ui::isShown(localized("StringPurchaseIsAutoBuyingCurrentChapter")); }, 900s));
    step(1s);
    ASSERT_TRUE(reader().isAudioBookMode());
    const Place waiting = place();
    const qsizetype spoken = synthesizer().spokenTexts().size();
    ListeningMode::sharedInstance().autoBuyFinish("300", hub().readingChapter->chapterID, result);
    if (ends) {
        ASSERT_TRUE(waitFor([] { return playState() == AudioBookPlayState::Exited; }, 120s));
        EXPECT_EQ(synthesizer().spokenTexts().last(), localized("StringAudioBookAutoBuyFailed"));
        EXPECT_FALSE(reader().isAudioBookMode());
    } else {
        // Past the longest wait for a purchase: nothing is said and nothing ends.
        step(40s);
        EXPECT_TRUE(reader().isAudioBookMode());
        EXPECT_NE(playState(), AudioBookPlayState::Exited);
        EXPECT_EQ(synthesizer().spokenTexts().size(), spoken);
    }
    EXPECT_EQ(place(), waiting);
}

TEST(ListeningJourney, AnAutomaticPurchaseEndsListeningOnAFailureAndOnlyTheWaitOnAChooser) {
    // Each run buys up a chapter on the server, and the book has only a few.
    launches({
        [] { listenIntoAPurchaseThatReports(12, false); },
        [] { listenIntoAPurchaseThatReports(2, true); },
    });
}

// Killed while a later page is read aloud, the app opens the book again at that page.
TEST(ListeningJourney, AKilledAppReopensAtThePageBeingReadAloud) {
    launches({
        [] {
            App app;
            openListeningNovel(app, 2, 12);
            startListening();
            const Place start = place();
            ASSERT_TRUE(waitFor([&] { return place() != start; }, 600s));
            ASSERT_TRUE(waitFor([] { return synthesizer().isSpeaking() && audioBook().lineNumber() == 1; }, 120s));
            EXPECT_TRUE(pageSentences().contains(synthesizer().currentText()));
            scratchFile("place", QByteArray::number(place().first) + " " + QByteArray::number(place().second));
            // The run ends here with no goodbye, as a killed app does.
        },
        [] {
            App app;
            app.launch();
            const QList<QByteArray> saved = QFile(scratchPath("place")).exists()
                                                ? [] {
                                                      QFile file(scratchPath("place"));
                                                      file.open(QIODevice::ReadOnly);
                                                      return file.readAll().split(' ');
                                                  }()
                                                : QList<QByteArray>();
            ASSERT_EQ(saved.size(), 2);
            open(app, PLVBookMarkDataManager::sharedInstance().localBookForFile(scratchPath("渡口.txt")));
            EXPECT_EQ(place(), Place(saved[0].toLongLong(), saved[1].toLongLong()));
        },
    });
}

// In the background nobody turns the page, so every page that is begun being read writes the place with the book's row.
TEST(ListeningJourney, InTheBackgroundEveryPageReadAloudSavesTheBook) {
    App app;
    openListeningNovel(app, 2, 12);
    startListening();
    LifeCycle::enterBackground();
    step(100ms);
    const BookPtr book = PLVBookReaderDataManager::sharedInstance().currentBookModel();
    ASSERT_TRUE(book);
    book->actionFlag = BookAction::Added;
    book->actionTime = 0;

    const Place start = place();
    ASSERT_TRUE(waitFor([&] { return place() != start && synthesizer().isSpeaking(); }, 600s));
    EXPECT_TRUE(book->actionFlag.testFlag(BookAction::PositionSaved));
    EXPECT_GT(book->actionTime, 0);
    EXPECT_EQ(PLVBookReaderDataManager::sharedInstance().currentBookReadingInfo()->readTime, book->actionTime);
    LifeCycle::enterForeground();
}

// A line may shrink a little to fit, but nothing is elided or cut off below.
bool showsAllOf(const Label& label) {
    const QSizeF needed = label.sizeThatFits({label.width(), 1e9});
    return needed.width() * 0.8 <= label.width() + 0.5 && needed.height() <= label.height() + 1;
}

// Every listening panel and the tip on the narrow and the usual phone, in both languages: nothing runs off the screen
// or is cut.
struct Look {
    QSize size;
    Language language;
    QString name() const { return QString("%1-%2").arg(size.width()).arg(language == Language::English ? "en" : "zh"); }
};

void expectInsideScreen(const QString& name) {
    const View* view = ui::find(name);
    ASSERT_TRUE(view) << name.toStdString();
    EXPECT_TRUE(screenBounds().contains(view->screenFrame())) << name.toStdString();
}

// In a list that scrolls, a row may lie partly below the screen.
void expectAllTextShown(const QString& within, bool scrolls = false) {
    for (Label* label : ui::findAll<Label>(ui::find(within))) {
        if (!ui::isShown(label))
            continue;
        if (!scrolls)
            EXPECT_TRUE(screenBounds().contains(label->screenFrame())) << label->text().toStdString();
        EXPECT_TRUE(showsAllOf(*label)) << label->text().toStdString();
    }
}

void useLook(const Look& look) {
    Device::setProfile({.screenSize = look.size});
    setLanguage(look.language);
}

// These runs are many launches of one installation; the rating prompt that one of them would bring is not what they
// look at.
void turnTheRatingPromptOff() {
    UserDefaults::setValue(PLVHighOpinionManager::kOffKey, true);
}

void checkTheTipFits(const Look& look) {
    useLook(look);
    App app;
    app.launch({.showsListeningTip = true});
    turnTheRatingPromptOff();
    open(app, app.importBook(look.name() + ".txt", sampleNovel(1, 3)));
    tapPage();
    ASSERT_TRUE(ui::isShown("audiobook.tip"));
    ui::settle();
    ui::screenshot("listening-tip-" + look.name());
    expectAllTextShown("audiobook.tip");
}

void checkTheListeningPanelsFit(const Look& look) {
    useLook(look);
    synthesizer().setVoiceList(
        QString("[%1,%2]").arg(voiceJson("xiaoyan", "晓燕", "zh_cn"), voiceJson("xiaochun", "晓春", "zh_cn")));
    App app;
    app.launch();
    turnTheRatingPromptOff();
    open(app, app.importBook(look.name() + "-panels.txt", sampleNovel(1, 3)));
    startListening();
    showListeningPanel();
    step(500ms);
    ui::screenshot("listening-panel-" + look.name());
    for (const QString& name : {"audiobook.last", "audiobook.next", "audiobook.play", "audiobook.slower",
                                "audiobook.faster", "audiobook.timer", "audiobook.exit", "audiobook.voice.xiaoyan",
                                "audiobook.voice.xiaochun", "audiobook.voice.more"})
        expectInsideScreen(name);
    expectAllTextShown("audiobook.menu");

    ui::tap("audiobook.timer");
    step(500ms);
    ui::screenshot("listening-timer-" + look.name());
    // Every choice shows whole, the last one too, without a scroll.
    expectAllTextShown("audiobook.timer.table");
    expectInsideScreen("audiobook.timer.999");
    // The rows speak the app's language.
    const QStringList rows = look.language == Language::English
                                 ? QStringList{"Off", "In 10 minutes", "In 90 minutes", "At the end of this book"}
                                 : QStringList{"不开启", "10 分钟后", "90 分钟后", "播完当前书籍"};
    for (const QString& row : rows)
        EXPECT_TRUE(ui::isShown(row)) << row.toStdString();
    ui::tap("audiobook.timer.back");
    step(500ms);

    showListeningPanel();
    ui::tap("audiobook.voice.more");
    step(500ms);
    ASSERT_TRUE(ui::isShown("audiobook.download"));
    ui::screenshot("listening-download-" + look.name());
    expectInsideScreen("audiobook.download.go");
    expectAllTextShown("audiobook.download");
}

TEST(ListeningJourney, TheListeningPanelsFitNarrowScreensInBothLanguages) {
    const std::vector<Look> looks = {{{320, 568}, Language::Chinese},
                                     {{320, 568}, Language::English},
                                     {{375, 667}, Language::Chinese},
                                     {{375, 667}, Language::English},
                                     {{414, 736}, Language::English}};
    // The tips first, as the tip stays away once listening has been started.
    std::vector<std::function<void()>> runs;
    for (const Look& look : looks)
        runs.push_back([look] { checkTheTipFits(look); });
    for (const Look& look : looks)
        runs.push_back([look] { checkTheListeningPanelsFit(look); });
    launches(runs);
}

// A purchase that never answers ends listening once it has been waited for long enough. The held request keeps the
// test's clock crawling, so the wait is stepped through.
TEST(ListeningJourney, APurchaseThatNeverAnswersEndsListening) {
    App app;
    app.launch();
    open(app, app.addServerBook("300"));
    ASSERT_TRUE(PLVReaderSetManager::sharedInstance().setAutoBuy("300", true));
    app.server.hold("/iosapi/buy/index");
    listenFromChapter(2);
    ASSERT_TRUE(waitFor([] { return ui::isShown(localized("StringPurchaseIsAutoBuyingCurrentChapter")); }, 900s));
    const Place waiting = place();
    step(10s);
    EXPECT_TRUE(reader().isAudioBookMode());
    step(25s);
    ASSERT_TRUE(waitFor([] { return playState() == AudioBookPlayState::Exited; }, 10s));
    EXPECT_EQ(synthesizer().spokenTexts().last(), localized("StringAudioBookAutoBuyFailed"));
    EXPECT_EQ(place(), waiting);
}

} // namespace
} // namespace pelio::test::reading
