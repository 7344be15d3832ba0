#pragma once

#include "Modules/AudioBook/NVKAudioBookViewController.h"
#include "Modules/Purchase/PLVBatchBuyModel.h"
#include "Reader/Menu/MenuPorts.h"
#include "Reader/Root/ReaderListening.h"
#include "Shared/Ports/LaterFeatures.h"

#include <QPointer>

namespace pelio {

class EKOReadPageNormalViewController;
class EKOReadPageViewController;
class NVKAudioBookTipView;
class NVKRootViewController;
class PanGesture;

// The reader's listening mode: turns the engine's sentences on, hands the listening controller the sentences of the
// page on screen, turns pages and chapters when they have been read, waits for pages to load and for automatic
// purchases, and leaves with a spoken notice when reading cannot go on. A two-step guide explains it the first time.
class ListeningMode : public QObject,
                      public MenuAudioBook,
                      public ListeningState,
                      public ReaderListening,
                      private NVKAudioBookViewControllerDelegate {
public:
    static constexpr Duration kPollInterval = 500ms;
    // A purchase that reports nothing for this long has failed.
    static constexpr Duration kLongestPurchaseWait = 30s;
    // And a page that does not load in this time will not.
    static constexpr Duration kLongestLoadWait = 30s;

    static ListeningMode& sharedInstance();

    // Null before the first use.
    NVKAudioBookViewController* audioBook() const { return m_audioBook.get(); }

    // MenuAudioBook
    void performActionForPlayAudioBookButton() override;
    void showTipView(View& host, QPointF arrow, std::function<void()> finished) override;
    void hideTipView() override;

    // ListeningState
    bool isAudioBookMode() const override;

    // ReaderListening
    void readPageAfterPageChangeFinished(PageChangeOperation operation) override;
    bool tapPage() override;
    void removePanGesture() override;
    bool closePanel() override;
    void audioBookExit() override;
    void clearPageState() override;
    void autoBuyFinish(const QString& bookId, qint64 chapterId, qint64 result) override;

private:
    ListeningMode() = default;

    NVKRootViewController& reader() const;
    EKOReadPageNormalViewController* currentPage() const;
    NVKAudioBookViewController& audioBookController();

    bool checkCanEnterAudio();
    void audioBookPrelogue();
    void audioBookEnter();
    void speakAndExit(const QString& textKey);

    void checkToSpeekChapterIndex();
    void speekStep();
    bool canSpeek() const;
    bool isOnline() const;
    void startCheckLoadedSpeakTimer();
    void stopTimers();
    void autoBuyPauseSpeakingMode();
    void checkBuy();
    qint64 getBuyResult() const;
    void autoSaveBookMark();
    bool isLastPageOfBook() const;

    // The line that the user drags over the page to pick the sentence to read from.
    void addPanGesture(EKOReadPageNormalViewController& page);
    void panGesture(PanGesture& pan);

    bool showAudioBookViewController();
    bool hiddenAudioBookViewController();

    // NVKAudioBookViewControllerDelegate
    void audioBookPlayPause() override;
    void audioBookPlayLine(qint64 line) override;
    void audioBookNextPage() override;
    void audioBookNextChapter() override;
    void audioBookLastChapter() override;
    QStringList audioBookPlayDataSource() override;
    void stepChapter(bool forward);

    std::unique_ptr<NVKAudioBookViewController> m_audioBook;
    QPointer<NVKAudioBookTipView> m_tip;
    QPointer<EKOReadPageViewController> m_enteredFrom; // the page before the mode came on, without sentences
    BuyTaskResults m_autobuyFinishQueue;
    QPointer<PanGesture> m_panReaderGesture;
    Timer m_checkLoadedTimer;
    Timer m_checkBuyTimer;
    Timer m_pageStep;
    Duration m_waited{0};
    int m_nextPageTries = 0;
    bool m_isMode = false;
};

} // namespace pelio
