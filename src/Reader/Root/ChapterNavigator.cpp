/*
 * Moves the reader between chapters from the two chapter buttons, the progress slider, the return
 * button and the catalogue, and keeps the menu's progress title and slider in step. One remembered
 * chapter is where the reader was before a jump, for the return button; the other is the chapter
 * under the slider while it is dragged. A drag runs through touch down, changes and end, in that
 * order.
 */
#include "Reader/Root/ChapterNavigator.h"

#include "Content/ReaderData/EKODataManager.h"
#include "Reader/Root/NVKRootViewController.h"
#include "Reader/Root/ReaderMenu.h"
#include "Shared/Toast/PLVToastManager.h"

namespace pelio {
namespace {

// A chapter button rests this long after a press.
constexpr Duration kButtonPause = 800ms;

EKODataManager& hub() {
    return EKODataManager::sharedInstance();
}

} // namespace

void ChapterNavigator::performActionForLastChapterButton() {
    stepChapter(false, m_lastChapterPause);
}

void ChapterNavigator::performActionForNextChapterButton() {
    stepChapter(true, m_nextChapterPause);
}

// Each direction passes its own timer, so a press on one button does not hold up the other.
void ChapterNavigator::stepChapter(bool forward, Timer& pause) {
    if (pause.isActive() || !m_reader.isShowing())
        return;

    const ChapterItemPtr reading = hub().readingChapter;
    if (!reading || !hub().readingBook)
        return;
    // Indexes count from 0: of 10 chapters the last has index 9, and 9 + 1 reaches the count.
    const bool isAtEdge =
        forward ? reading->chapterIndex + 1 >= hub().readingBook->chapterCount : reading->chapterIndex == 0;
    if (isAtEdge) {
        const char* key = forward ? "StringReadPageIsLastChapter" : "StringReadPageIsFirstChapter";
        return PLVToastManager::showNoticeToastWithName(key, PLVToastMark::Error, m_reader.view());
    }

    // The callback is empty because the timer serves only for the isActive test above.
    pause = after(kButtonPause, this, [] {});
    m_lastProgressItem = reading;
    const ChapterItemPtr target =
        forward ? hub().nextChapter(reading->chapterID) : hub().previousChapter(reading->chapterID);
    // If the jump is not made, the menu goes back to the chapter still being read.
    showProgressAndMoveSlider(m_reader.gotoChapter(target) ? target : reading);
}

void ChapterNavigator::performActionForReadingProgressSliderTouchDown() {
    m_lastProgressItem = hub().readingChapter;
    m_curProgressItem = nullptr;
    showProgressAndMoveSlider(m_lastProgressItem);
}

void ChapterNavigator::performActionForReadingProgressSliderChanged(double value) {
    const qint64 count = hub().readingBook ? hub().readingBook->chapterCount : 0;
    if (count <= 0)
        return;

    // The product is cut to a whole number and clamped: of 10 chapters, 0.55 gives index 5, while
    // 1.0 gives 10 and is held at 9.
    m_curProgressItem = hub().noCacheChapterByIndex(std::clamp<qint64>(value * count, 0, count - 1));
    showProgressForChapterItem(m_curProgressItem);
}

void ChapterNavigator::readingProgressSliderEnd() {
    // Taking the chapter out also clears it, so the next end without a drag cannot reuse it. The
    // drag looked it up by index without the cache, so it is fetched again by its ID for the jump.
    const ChapterItemPtr chosen = std::exchange(m_curProgressItem, nullptr);
    const ChapterItemPtr target = chosen ? hub().chapterByID(chosen->chapterID) : nullptr;
    if (m_reader.gotoChapter(target))
        showProgressAndMoveSlider(target);
    else
        showProgressAndMoveSlider(m_lastProgressItem ? m_lastProgressItem : hub().readingChapter);
}

void ChapterNavigator::performActionForprogressChapterReturnButton() {
    if (!m_lastProgressItem)
        return;

    if (m_reader.gotoChapter(m_lastProgressItem))
        showProgressAndMoveSlider(m_lastProgressItem);
    // The way back works once: the chapters are forgotten and the button is disabled even if the
    // jump was not made.
    forgetChapters();
    m_reader.menu().progressChapterReturnButtonEnabled(false);
}

void ChapterNavigator::catalogSelected(qint64 row) {
    const auto item = hub().getCatalogItemByIndex(row);
    const ChapterItemPtr chapter = item ? hub().chapterByID(item->chapterID) : nullptr;
    // A row without a catalogue item or chapter leaves the menu open.
    if (!chapter)
        return;

    m_reader.gotoChapter(chapter, item->uri);
    m_reader.menu().hideMenuViewController();
}

void ChapterNavigator::forgetChapters() {
    m_lastProgressItem = nullptr;
    m_curProgressItem = nullptr;
}

void ChapterNavigator::showProgressForChapterItem(const ChapterItemPtr& chapter) {
    // Progress is a fraction shown as a percentage, so 0.25 becomes 25, and a negative value shows
    // as 0.
    if (chapter)
        m_reader.menu().showProgressViewWithChapterTitle(chapter->chapterName,
                                                         std::max(chapter->startProgress * 100, 0.0f));
}

void ChapterNavigator::showProgressAndMoveSlider(const ChapterItemPtr& chapter) {
    showProgressForChapterItem(chapter);
    // Without a chapter the title stays as it was, but the slider returns to the start.
    m_reader.menu().setProgressSliderValue(chapter ? chapter->startProgress : 0);
}

} // namespace pelio
