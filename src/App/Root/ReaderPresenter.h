#pragma once

#include "CommonLibs/Models/PLVBookReadingInfo.h"
#include "Platform/System/Clock.h"
#include "Reader/Root/NVKRootViewController.h"
#include "Shared/Navigator.h"

#include <QObject>

namespace pelio {

class PLVRootViewController;

// Opens the reader on a book, takes it down again, and keeps the reader's place on disk in between.
class ReaderPresenter : public QObject, public EKORootViewControllerDelegate {
public:
    explicit ReaderPresenter(PLVRootViewController& root);

    enum class Entrance { Animated, AtOnce };
    bool show(const BookPtr& book, ReaderOrigin from, const ReadingPlace& place,
              PLVOpenBookAnimationView* animationView, Entrance entrance = Entrance::Animated);

    bool showsLoadedPage() const;
    // A book is open, or opening.
    bool isReading() const { return m_isOpening || isReaderShowing(); }

    void appDidEnterBackground();
    void appWillEnterForeground();

private:
    void dismissReadPageRootViewController(NVKRootViewController& reader) override;
    void gotoBookShelfFromReadPageRootViewController(NVKRootViewController& reader, ViewController& pages) override;

    void navigationDidShowScreen();
    bool openBook(const BookPtr& book, ReaderOrigin from, const ReadingPlace& place);
    void presentThrough(PLVOpenBookAnimationView* animationView);
    void doOpenReaderViewControllerAnimated(bool animated);
    void didExitBookReaderView();
    void saveBookReaderStatus();
    void saveIfMoved();
    void placeSettled();
    void saveSettledPlace();
    bool isReaderShowing() const;

    PLVRootViewController& m_root;
    NVKRootViewController* m_reader = nullptr; // made when the first book opens
    Timer m_firstSave;
    Timer m_regularSaves;
    Timer m_settledSave;
    PLVBookReadingInfo m_savedRecord;
    bool m_isOpening = false; // a book is open, but its cover has not swung open yet
    bool m_hasOfferedUpdate = false;
};

} // namespace pelio
