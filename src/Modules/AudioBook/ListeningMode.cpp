/*
 * Runs listening in the reader: it enters the mode, has each page spoken, moves on by page or
 * chapter, and leaves. Entering reloads the chapter, then checkToSpeekChapterIndex polls until the
 * new page is ready and speekStep plays it, waits for a purchase or leaves with a spoken notice.
 * The listening controller asks for sentences and further pages through the delegate methods, and
 * readPageAfterPageChangeFinished starts the check again after a page change. m_isMode tells
 * whether listening is on, and delayed steps test it again when they run. m_waited serves both the
 * wait for loading and the wait for a purchase, so it must be reset before either starts.
 */
#include "Modules/AudioBook/ListeningMode.h"

#include "CommonLibs/Settings/PLVReaderSetManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "Content/PLVBookReaderDataManager.h"
#include "Content/ReaderData/EKODataManager.h"
#include "Content/Records/ReadingRecords.h"
#include "Modules/AudioBook/NVKAudioBookTipView.h"
#include "Platform/Services/NowPlaying.h"
#include "Platform/System/Clock.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/Gestures.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Screen.h"
#include "Reader/Core/EKOReadPageViewControllerDataSource.h"
#include "Reader/Pages/EKOReadPageNormalViewController.h"
#include "Reader/Pages/EKOReadViewController.h"
#include "Reader/Root/NVKRootViewController.h"
#include "Reader/Root/ReaderMenu.h"
#include "Reader/Root/ReadingPosition.h"
#include "Reader/Theme/EKOThemeManager.h"
#include "Shared/Toast/PLVToastManager.h"

#include <algorithm>

namespace pelio {
namespace {

using State = AudioBookPlayState;

constexpr int kMaskTag = 1007;
constexpr int kFirstGuideTag = 1008;
constexpr int kSecondGuideTag = 1009;
constexpr Duration kMaskTipDuration = 280ms;
constexpr Duration kUserTurnDelay = 400ms;
constexpr Duration kChapterStepDelay = 200ms;
constexpr Duration kAfterPurchaseDelay = 50ms;
constexpr int kLongestNextPageTries = 10;
// The reading line stays below the page's header.
constexpr double kHighestLine = 40;

EKODataManager& hub() {
    return EKODataManager::sharedInstance();
}

// What checkBuy does next: Wait polls again, Read plays the page, Failed speaks a notice and
// leaves, and StopWaiting sets no further timer.
enum class BuyReaction { Wait, Read, Failed, StopWaiting };

// The purchase results as the page reports them. A chooser or panel that the page opened instead of buying, or a result
// this app does not know, ends the wait and leaves listening as it is: a chapter bought there is shown again, and
// reading goes on from that.
BuyReaction reactionTo(qint64 result) {
    switch (result) {
    // What getBuyResult gives while no result is recorded for the current chapter.
    case -1:
        return BuyReaction::Wait;
    case 0:
    case 9:
    case 10:
        return BuyReaction::Read;
    case 1:
    case 2:
    case 5:
    case 6:
    case 7:
    case 8:
    case 13:
    case 14:
        return BuyReaction::Failed;
    // Any number not listed lands here, for example 3, 4, 11 or 12.
    default:
        return BuyReaction::StopWaiting;
    }
}

// A paid chapter that is already downloaded can be read, so it does not count. Used both before
// entering and for each page that is about to be spoken.
bool needsPurchase(const EKOChapterItem& chapter) {
    return chapter.shouldUserPay && !chapter.isDownloaded();
}

// A picture of the guide with its words, over the whole screen.
View* addGuideStep(View& mask, int tag, const QString& image, const QString& textKey) {
    auto* step = mask.add<ImageView>(mask.bounds(), picture(image));
    step->setTag(tag);
    step->setName(tag == kFirstGuideTag ? "audiobook.guide.first" : "audiobook.guide.second");
    step->setContentMode(ContentMode::AspectFill);
    // The guide moves on by a tap on this view, so it has to accept touches.
    step->setUserInteractionEnabled(true);
    // On a screen 800 high the words start at 576.
    const double top = mask.height() * 0.72;
    // A longer translation takes a second line rather than losing its end on a narrow phone.
    auto* words = step->add<Label>(QRectF(20, top, mask.width() - 40, 24), localized(textKey), appFont(16), Qt::white,
                                   Qt::AlignHCenter);
    words->setName("audiobook.guide.words");
    words->setNumberOfLines(2);
    // Fitting is done only to learn the height the words need. The frame is then set again at full
    // width, which keeps them centred, and at least 24 high; the line below is placed from the
    // resulting bottom edge.
    words->sizeToFit();
    words->setFrame(20, top, mask.width() - 40, std::max(24.0, words->height()));
    step->add<Label>(QRectF(20, words->bottom() + 12, mask.width() - 40, 20), localized("StringAudioBookGuideNext"),
                     appFont(13), QColor(255, 255, 255, 170), Qt::AlignHCenter);
    return step;
}

} // namespace

// Made on first use and kept until the process ends; it is not deleted.
ListeningMode& ListeningMode::sharedInstance() {
    static auto* const mode = new ListeningMode;
    return *mode;
}

NVKRootViewController& ListeningMode::reader() const {
    return NVKRootViewController::shareInstance();
}

EKOReadPageNormalViewController* ListeningMode::currentPage() const {
    return reader().currentReadPageViewController();
}

// Created the first time listening needs it, and kept by audioBookExit for the next session.
// Methods that can run before that moment test m_audioBook instead of calling this.
NVKAudioBookViewController& ListeningMode::audioBookController() {
    if (!m_audioBook) {
        m_audioBook = std::make_unique<NVKAudioBookViewController>(reader().getThemeManager());
        m_audioBook->setDelegate(this);
    }
    return *m_audioBook;
}

// Asks the reader's flag. The steps in here test m_isMode, which audioBookEnter and audioBookExit
// switch along with it.
bool ListeningMode::isAudioBookMode() const {
    return reader().isAudioBookMode();
}

// --- Entering ---

void ListeningMode::performActionForPlayAudioBookButton() {
    // However listening starts, a tip still on the screen goes with it, for good.
    if (m_tip && m_tip->superview())
        m_tip->dismiss();
    if (!checkCanEnterAudio())
        return;
    if (ReadingRecords::hasEverShowAudioBookGuide())
        return audioBookEnter();
    // Noted as shown before it appears, so a guide broken off halfway does not come back. The
    // guide itself calls audioBookEnter after its second tap.
    ReadingRecords::afterShowAudioBookGuide();
    audioBookPrelogue();
}

// A missing, loading or failed page refuses silently, while the closing page and an unpaid chapter
// explain themselves with a toast. The page is tested for null before its chapter is read.
bool ListeningMode::checkCanEnterAudio() {
    if (!reader().isShowing())
        return false;
    if (reader().isLastChapterRecommendPage()) {
        PLVToastManager::showNoticeToastWithName("StringAudioBookIsLastPageNoContent", PLVToastMark::Error);
        return false;
    }
    EKOReadPageNormalViewController* page = currentPage();
    if (!page || page->isLoadingViewVisible() || page->isShowingRetryView())
        return false;
    if (!needsPurchase(*page->getCurChapterItem()))
        return true;
    PLVToastManager::showNoticeToastWithName("StringEnterAudioBookNeedBuyNotify", PLVToastMark::Error);
    return false;
}

void ListeningMode::audioBookPrelogue() {
    View* host = reader().view();
    auto* mask = host->add<View>(host->bounds());
    mask->setTag(kMaskTag);
    mask->setName("audiobook.guide");
    mask->setBackgroundColor(QColor(0, 0, 0, 204));
    mask->setAlpha(0);
    View* first =
        addGuideStep(*mask, kFirstGuideTag, "common/audiobook_reader_prologue_1", "StringAudioBookGuideFirst");
    animate(kMaskTipDuration, [mask] { mask->setAlpha(1); });

    // The views are held by QPointer because they may be gone by the time of a tap or the end of
    // an animation. A second tap while the first picture fades finds the second one by its tag and
    // does nothing.
    first->onTap([this, mask = QPointer(mask), first = QPointer(first)] {
        if (!mask || !first || mask->viewWithTag(kSecondGuideTag))
            return;
        View* second =
            addGuideStep(*mask, kSecondGuideTag, "common/audiobook_reader_prologue_2", "StringAudioBookGuideSecond");
        second->setAlpha(0);
        animate(
            kMaskTipDuration,
            [&] {
                first->setAlpha(0);
                second->setAlpha(1);
            },
            mask,
            [first](bool) {
                if (first)
                    first->discard();
            });
        // Taps during a fade are ignored; otherwise two quick ones would start two closing
        // animations, each with its own completion.
        second->onTap([this, mask] {
            if (!mask || mask->isAnimating())
                return;
            animate(
                kMaskTipDuration, [&] { mask->setAlpha(0); }, this,
                [this, mask](bool) {
                    if (mask)
                        mask->discard();
                    // The reader may have closed, or listening may have begun another way, while
                    // the mask was fading.
                    if (reader().isShowing() && !isAudioBookMode())
                        audioBookEnter();
                });
        });
    });
}

void ListeningMode::audioBookEnter() {
    NVKAudioBookViewController& audioBook = audioBookController();
    m_isMode = true;
    // Taken before the reload: canSpeek refuses this page, which has already loaded and would
    // otherwise pass as the new one.
    m_enteredFrom = currentPage();
    reader().setAudioBookMode(true);
    NowPlaying::beginReceivingRemoteControlEvents();
    beginPageView(Stat::PageView_AudioBook);
    reportClickThenEvent(160001, Stat::Click_AudioBook_Enterence, Stat::PageView_AudioBook);
    reader().menu().hideAuxiliaryVCAndAllSubViews();
    // Results and waiting time from an earlier session must not count in this one.
    m_autobuyFinishQueue.clear();
    m_waited = Duration(0);

    // The page is made again with its sentences; reading starts once that page has loaded.
    reader().reloadCurrentChapter();
    audioBook.stopSpeaking();
    checkToSpeekChapterIndex();
}

// --- Leaving ---

void ListeningMode::audioBookExit() {
    if (!m_isMode)
        return;
    // Cleared before anything else, so that a second call returns at once, even one made while
    // this one is still running.
    m_isMode = false;
    endPageView(Stat::PageView_AudioBook);
    reader().setAudioBookMode(false);
    // The controller may not exist yet, and it is stopped before the panel, the gesture and the
    // marks are taken down.
    if (m_audioBook)
        m_audioBook->exitBookAudio();
    hiddenAudioBookViewController();
    removePanGesture();
    if (EKOReadPageNormalViewController* page = currentPage()) {
        page->sentenceMarks().removeAllGrayLabels();
        page->sentenceMarks().uninitLineView();
    }
    stopTimers();
    m_autobuyFinishQueue.clear();
    NowPlaying::endReceivingRemoteControlEvents();
}

// Leaves through the controller once the notice is over. The completion ignores whether the notice
// was spoken to its end, so a notice cut short also ends listening. This method does not touch
// m_isMode itself, so the mode is still on while the notice is spoken.
void ListeningMode::speakAndExit(const QString& textKey) {
    audioBookController().speak(localized(textKey), [this](bool) {
        if (m_audioBook)
            m_audioBook->exitBookAudio();
    });
}

// Drops recorded purchase results and pending steps without leaving listening mode.
void ListeningMode::clearPageState() {
    m_autobuyFinishQueue.clear();
    stopTimers();
}

// m_pageStep stands for several delayed steps: the start of a new page, another try for the next
// page, and the follow-up to a chapter change.
void ListeningMode::stopTimers() {
    m_checkLoadedTimer.cancel();
    m_checkBuyTimer.cancel();
    m_pageStep.cancel();
}

// --- The listening panel ---

bool ListeningMode::tapPage() {
    // Without a controller there is no panel, and false tells the caller that the tap was not
    // used.
    if (!m_audioBook)
        return false;
    // Works as a toggle: hiding returns true only if the panel was open, and then showing is
    // skipped.
    return hiddenAudioBookViewController() || showAudioBookViewController();
}

bool ListeningMode::closePanel() {
    return hiddenAudioBookViewController();
}

// The caller must have made sure that m_audioBook exists, as tapPage does. The menu is marked as
// animating until the completion resets it.
bool ListeningMode::showAudioBookViewController() {
    if (m_audioBook->isMenuShown())
        return false;
    reportClickThenEvent(160002, Stat::Click_AudioBook_Blank_ShowMenu, Stat::PageView_AudioBook);
    reader().menu().setPanelAnimating(PanelAnimation::Showing);
    reader().setHiddenStautsBar(false);
    reader().view()->addSubview(m_audioBook->view());
    m_audioBook->showAnimated(
        [](bool) { NVKRootViewController::shareInstance().menu().setPanelAnimating(PanelAnimation::None); });
    return true;
}

// False means there was nothing to hide; tapPage relies on that, and audioBookExit can call this
// in any state.
bool ListeningMode::hiddenAudioBookViewController() {
    if (!m_audioBook || !m_audioBook->isMenuShown())
        return false;
    reader().menu().setPanelAnimating(PanelAnimation::Hiding);
    reader().setHiddenStautsBar(true);
    m_audioBook->hideAnimated(
        [](bool) { NVKRootViewController::shareInstance().menu().setPanelAnimating(PanelAnimation::None); });
    return true;
}

// --- Page by page ---

void ListeningMode::readPageAfterPageChangeFinished(PageChangeOperation operation) {
    if (!m_isMode || !m_audioBook)
        return;
    if (reader().isLastChapterRecommendPage()) {
        // A book still being written gets a different farewell from a finished one. The closing
        // notice is spoken first; its completion brings up the recommendations and then ends the
        // session.
        const bool serialising = hub().readingBook && hub().readingBook->hasOptionSet(EKOBookOption::Serializing);
        hiddenAudioBookViewController();
        m_audioBook->speak(
            localized(serialising ? "StringReadPageWaitingForMoreChapter" : "StringReadPageFinishReadingBook"),
            [this](bool) {
                reader().menu().showAuxiliaryViewControllerForLastPageRecommend();
                if (m_audioBook)
                    m_audioBook->exitBookAudio();
            });
        return;
    }

    // Turning a page while paused or stopped must not start speech, so the controller is only told
    // of the switch. Other operations, such as a chapter step, go on to read whatever the play
    // state.
    const bool isTurn = operation == PageChangeOperation::AudioPageStep || operation == PageChangeOperation::UserTurn;
    if (isTurn && m_audioBook->humanBehaviorBookAudioPlayState() != State::Playing) {
        m_audioBook->switchPageWhenPauseMode();
        return;
    }
    m_audioBook->stopSpeaking();
    m_waited = Duration(0);
    // A page turned by listening itself goes on without a pause, while other changes wait 400 ms
    // before speech starts.
    const Duration delay = operation == PageChangeOperation::AudioPageStep ? Duration(0) : kUserTurnDelay;
    m_pageStep = after(delay, this, [this, page = QPointer<EKOReadPageViewController>(currentPage())] {
        // If another page has taken over during the delay, this step no longer applies. A page
        // destroyed meanwhile reads as null here and so differs from a live current page.
        if (!m_isMode || page != currentPage())
            return;
        if (page && page->isLoadingViewVisible())
            m_audioBook->speak(localized("StringAudioWaiting"));
        checkToSpeekChapterIndex();
    });
}

// The order of the tests matters: a withdrawn page ends listening at once, a ready page is read
// even if the time has just run out, and only then does the limit apply. Callers that begin a new
// wait set m_waited to zero first; the timer does not.
void ListeningMode::checkToSpeekChapterIndex() {
    if (!m_isMode)
        return;
    if (!isOnline())
        return speakAndExit("StringAudioBookHadOffline");
    if (canSpeek())
        return speekStep();
    if (m_waited >= kLongestLoadWait)
        return speakAndExit("StringAudioLoadContentFailed");
    startCheckLoadedSpeakTimer();
}

void ListeningMode::startCheckLoadedSpeakTimer() {
    m_checkLoadedTimer = after(kPollInterval, this, [this] {
        // Waiting is counted in poll intervals, not by the clock, and adds up until
        // kLongestLoadWait is reached.
        m_waited += kPollInterval;
        checkToSpeekChapterIndex();
    });
}

// Looks at whether the page shows its withdrawn view, not at the network. Having no page counts as
// online, so the wait goes on instead of ending with the wrong notice.
bool ListeningMode::isOnline() const {
    const EKOReadPageNormalViewController* page = currentPage();
    return !page || !page->isShowingWithdrawnView();
}

// A page offering a retry counts as ready too, so that speekStep can end listening at once instead
// of waiting out the time limit.
bool ListeningMode::canSpeek() const {
    const EKOReadPageNormalViewController* page = currentPage();
    return page && page != m_enteredFrom && (page->hadLoadedFinish() || page->isShowingRetryView());
}

// Called only after canSpeek has returned true, so the page is not null.
void ListeningMode::speekStep() {
    EKOReadPageNormalViewController* page = currentPage();
    if (page->isShowingRetryView())
        return speakAndExit("StringAudioLoadContentFailed");

    const EKOChapterItem& chapter = *page->getCurChapterItem();
    if (!needsPurchase(chapter)) {
        // The gesture belongs to one page's view, so each page that is read gets it anew. Reading
        // starts with sentence 0.
        addPanGesture(*page);
        m_audioBook->play(0);
        autoSaveBookMark();
        return;
    }
    // No purchase is started here; its result arrives through autoBuyFinish, and this only begins
    // to wait for it.
    if (PLVReaderSetManager::sharedInstance().getAutoBuyStatusByBookid(chapter.bookID) == BookAutoBuyStatus::On)
        return autoBuyPauseSpeakingMode();
    speakAndExit("StringAudioBookStopReadNeedBuyNotify");
}

// --- Picking the sentence ---

void ListeningMode::addPanGesture(EKOReadPageNormalViewController& page) {
    // The old gesture goes first, so that there is one at a time and m_panReaderGesture points to
    // the current page's.
    removePanGesture();
    m_panReaderGesture =
        page.view()->addGesture<PanGesture>([this](PanGesture& pan) { panGesture(pan); }, Axis::Vertical);
    m_panReaderGesture->setObjectName("audiobook.pan");
}

void ListeningMode::removePanGesture() {
    if (m_panReaderGesture) {
        if (View* view = m_panReaderGesture->view())
            view->removeGesture(m_panReaderGesture);
    }
    m_panReaderGesture = nullptr;
}

void ListeningMode::panGesture(PanGesture& pan) {
    EKOReadPageNormalViewController* page = currentPage();
    if (!m_isMode || !page || !m_audioBook)
        return;
    SentenceMarksView& marks = page->sentenceMarks();
    const QPointF touch = pan.locationIn(&marks);
    // Only the height is limited: a touch at y = 12 is treated as 40, one at 300 stays at 300.
    const QPointF point(touch.x(), std::max(touch.y(), kHighestLine));
    View* line = marks.autoInitLineView();

    switch (pan.state()) {
    case GestureState::Began:
        line->setHidden(false);
        marks.removeAllGrayLabels();
        // Speech stops as soon as the drag begins. Moving only redraws the mark, and the sentence
        // is played when the drag ends.
        m_audioBook->stopSpeaking();
        break;
    case GestureState::Changed:
        marks.findTheSentenceAndDraw(point);
        break;
    case GestureState::Ended:
    case GestureState::Cancelled:
    case GestureState::Failed: {
        line->setHidden(true);
        const qsizetype index = marks.findTheSentenceAndDraw(point);
        // -1 means that no sentence was found at that point, and then nothing is played or
        // reported.
        if (index != -1) {
            m_audioBook->play(index);
            reportClickThenEvent(160024, Stat::Click_AudioBook_UpDown_Drag, Stat::PageView_AudioBook);
        }
        break;
    }
    case GestureState::Possible:
        break;
    }
    // Done after the switch for every state, so the line already stands under the finger when the
    // drag begins.
    if (line->y() != point.y())
        line->setY(point.y());
}

// --- Automatic purchases ---

void ListeningMode::autoBuyFinish(const QString& bookId, qint64 chapterId, qint64 result) {
    if (!m_isMode)
        return;
    // Kept by book and chapter, because a result may arrive before checkBuy starts to look for it.
    m_autobuyFinishQueue.record(bookId, chapterId, result);
}

// No page and no result both give -1, which reactionTo takes as a reason to keep waiting.
qint64 ListeningMode::getBuyResult() const {
    const EKOReadPageNormalViewController* page = currentPage();
    if (!page)
        return -1;
    const EKOChapterItem& chapter = *page->getCurChapterItem();
    return m_autobuyFinishQueue.resultFor(chapter.bookID, chapter.chapterID).value_or(-1);
}

void ListeningMode::autoBuyPauseSpeakingMode() {
    // The same counter has just measured the wait for the page to load, so it must start again
    // from zero.
    m_waited = Duration(0);
    m_checkBuyTimer = after(kPollInterval, this, [this] { checkBuy(); });
}

void ListeningMode::checkBuy() {
    if (!m_isMode)
        return;
    m_waited += kPollInterval;
    BuyReaction reaction = reactionTo(getBuyResult());
    // Only a wait without an answer turns into a failure: a result that is there by the last round
    // still counts.
    if (reaction == BuyReaction::Wait && m_waited >= kLongestPurchaseWait)
        reaction = BuyReaction::Failed;

    switch (reaction) {
    case BuyReaction::Wait:
        m_checkBuyTimer = after(kPollInterval, this, [this] { checkBuy(); });
        break;
    case BuyReaction::Read:
        m_checkBuyTimer = after(kAfterPurchaseDelay, this, [this] {
            if (!m_isMode)
                return;
            EKOReadPageNormalViewController* page = currentPage();
            // The page may have gone during the short delay, so it is looked up again and both
            // uses of it are guarded.
            if (page)
                addPanGesture(*page);
            m_audioBook->play(0);
            if (page)
                page->sentenceMarks().drawMarkForLine(0);
        });
        break;
    case BuyReaction::Failed:
        m_checkBuyTimer = after(kAfterPurchaseDelay, this, [this] {
            if (m_isMode)
                speakAndExit("StringAudioBookAutoBuyFailed");
        });
        break;
    case BuyReaction::StopWaiting:
        break;
    }
}

// While the app is in the background the place is saved at every page, as nobody turns it, and written at once with
// the book's row, so that a process ended there reopens the book where listening had got to.
void ListeningMode::autoSaveBookMark() {
    if (LifeCycle::state() == LifeCycle::State::Active || !m_isMode)
        return;
    // Must come before the record is fetched, since the record written further down has to carry
    // the new place.
    ReadingPosition::saveCurrentBookmarkToReadingInfo();

    PLVBookReaderDataManager& content = PLVBookReaderDataManager::sharedInstance();
    const ReadingInfoPtr record = content.currentBookReadingInfo();
    if (!record)
        return;
    record->readTime = Clock::secondsSinceEpoch();
    const BookPtr book = content.currentBookModel();
    // The book's row is changed only if it belongs to the same book as the record. The flag is
    // added to those already set, and both get the same time.
    if (book && book->bookID == record->bookID) {
        book->actionFlag |= BookAction::PositionSaved;
        book->actionTime = record->readTime;
    }
    content.addOrUpdateBookReadingInfo(record);
    if (book && book->bookID == record->bookID)
        book->asyncSave();
}

// --- The listening controller's delegate ---

// A page turned while paused has its reading line back once reading goes on.
void ListeningMode::audioBookPlayPause() {
    EKOReadPageNormalViewController* page = currentPage();
    // Despite its name, this acts only when the state is Playing.
    if (!m_isMode || !page || !m_audioBook || m_audioBook->bookAudioPlayState() != State::Playing)
        return;
    // Pages turned while paused do not pass through speekStep, which normally adds the gesture. If
    // it already sits on this page's view, it is left alone.
    if (!m_panReaderGesture || m_panReaderGesture->view() != page->view())
        addPanGesture(*page);
}

void ListeningMode::audioBookPlayLine(qint64 line) {
    if (EKOReadPageNormalViewController* page = currentPage())
        page->sentenceMarks().drawMarkForLine(line);
}

// The page's sentences in their order on the page; the list is empty when there is no page.
QStringList ListeningMode::audioBookPlayDataSource() {
    QStringList sentences;
    if (EKOReadPageNormalViewController* page = currentPage()) {
        for (const PageSentence& sentence : page->sentenceMarks().getLineSentences())
            sentences.append(sentence.text);
    }
    return sentences;
}

bool ListeningMode::isLastPageOfBook() const {
    const EKOReadPageNormalViewController* page = currentPage();
    if (!page || !hub().readingBook)
        return false;
    const EKOChapterItem& chapter = *page->getCurChapterItem();
    // Both indexes start at 0: in a book of 12 chapters whose last one has 8 pages, the last page
    // is chapter 11, page 7.
    return chapter.chapterIndex + 1 >= hub().readingBook->chapterCount &&
           page->getReadingProgress()->pageIndex + 1 >= chapter.pageCount;
}

void ListeningMode::audioBookNextPage() {
    if (!m_isMode)
        return;
    PageViewController* turner = reader().readViewController().pageViewController();
    EKOReadPageNormalViewController* page = currentPage();
    EKOReadPageViewControllerDataSource* source = reader().pageDataSource();
    if (turner && page && source) {
        auto* next = static_cast<EKOReadPageViewController*>(source->viewControllerAfter(*turner, *page));
        // A page that curls has a back, which holds nothing to read.
        if (next && next->isNegative()) {
            // The back is deleted at the end of this block, and not sooner, because the page
            // behind it is found by asking from it.
            std::unique_ptr<EKOReadPageViewController> back(next);
            next = static_cast<EKOReadPageViewController*>(source->viewControllerAfter(*turner, *back));
        }
        if (next) {
            // The limit is for failures in a row, so a page that was found starts the count again.
            m_nextPageTries = 0;
            reader().showPageForListening(*next);
            return;
        }
    }
    // Tested only after no next page was found, so the last page of a local book ends listening
    // without further tries.
    if (source && source->isLocalBook() && isLastPageOfBook())
        return speakAndExit("StringAudioBookLocalBookOver");

    // The next page is not ready yet: ask again, but not for ever.
    if (++m_nextPageTries > kLongestNextPageTries) {
        // Ten misses are each followed by another try, and the eleventh gives up. The count is
        // reset so that the next session has all its tries again.
        m_nextPageTries = 0;
        return speakAndExit("StringAudioLoadContentFailed");
    }
    m_pageStep = after(kPollInterval, this, [this] { audioBookNextPage(); });
}

void ListeningMode::audioBookNextChapter() {
    stepChapter(true);
}

void ListeningMode::audioBookLastChapter() {
    stepChapter(false);
}

void ListeningMode::stepChapter(bool forward) {
    if (!m_isMode || !hub().readingChapter || !hub().readingBook)
        return;
    const ChapterItemPtr reading = hub().readingChapter;
    const bool isAtEdge =
        forward ? reading->chapterIndex + 1 >= hub().readingBook->chapterCount : reading->chapterIndex == 0;
    // At either end of the book only a toast appears; speech is not stopped, as that comes further
    // down.
    if (isAtEdge) {
        PLVToastManager::showNoticeToastWithName(
            forward ? "StringReadPageIsLastChapter" : "StringReadPageIsFirstChapter", PLVToastMark::Error);
        return;
    }
    const ChapterItemPtr target =
        forward ? hub().nextChapter(reading->chapterID) : hub().previousChapter(reading->chapterID);
    m_audioBook->stopSpeaking();
    // If the jump did not start, no reading is scheduled.
    reader().gotoChapter(target, {}, [this](bool started) {
        if (!started)
            return;
        // A chapter step is not treated as a turn, so the new chapter is read even if listening
        // was paused. With the delay added there, speech waits 200 + 400 = 600 ms at least.
        m_pageStep = after(kChapterStepDelay, this,
                           [this] { readPageAfterPageChangeFinished(PageChangeOperation::AudioChapterStep); });
    });
}

// --- The first-use tip ---

void ListeningMode::showTipView(View& host, QPointF arrow, std::function<void()> finished) {
    // A tip that has run its course is not shown again, and `finished` is not called in that case.
    if (m_tip && m_tip->isShowFinished())
        return;
    // The tip is made once and used again, so its size and arrow come from the first call. The
    // finish block, however, is replaced each time.
    if (!m_tip) {
        m_tip = new NVKAudioBookTipView(host.bounds(), arrow, reader().getThemeManager());
        m_tip->setParent(this);
    }
    // Calling an empty std::function would throw, so it is tested along with `done`; a tip that
    // ends without being done reports nothing.
    m_tip->setFinishBlock([finished = std::move(finished)](bool done) {
        if (done && finished)
            finished();
    });
    host.addSubview(m_tip);
    m_tip->showTipView();
}

void ListeningMode::hideTipView() {
    // Does nothing unless the tip is on the screen at the moment.
    if (m_tip && m_tip->superview())
        m_tip->hideTipViewWithBlock();
}

} // namespace pelio
