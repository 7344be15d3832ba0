#pragma once

#include "Content/ReaderData/ReaderRecords.h"
#include "Platform/System/Clock.h"

#include <QObject>

namespace pelio {

class NVKRootViewController;

// What the menu's chapter buttons, its progress slider and its catalogue do. It shows the outcome through the reader's
// menu, and remembers where the reader was so that the return button can go back.
class ChapterNavigator : public QObject {
public:
    explicit ChapterNavigator(NVKRootViewController& reader) : m_reader(reader) {}

    void performActionForLastChapterButton();
    void performActionForNextChapterButton();

    void performActionForReadingProgressSliderTouchDown();
    // Names the chapter under the thumb, without going there. The value runs from 0 to 1.
    void performActionForReadingProgressSliderChanged(double value);
    // Whether the finger was lifted inside the slider or outside it.
    void readingProgressSliderEnd();
    void performActionForprogressChapterReturnButton();

    void catalogSelected(qint64 row);

    // For a new book.
    void forgetChapters();

private:
    void stepChapter(bool forward, Timer& pause);
    void showProgressForChapterItem(const ChapterItemPtr& chapter);
    void showProgressAndMoveSlider(const ChapterItemPtr& chapter);

    NVKRootViewController& m_reader;
    ChapterItemPtr m_lastProgressItem; // shown before the last jump
    ChapterItemPtr m_curProgressItem;  // under the slider's thumb
    Timer m_lastChapterPause;
    Timer m_nextChapterPause;
};

} // namespace pelio
