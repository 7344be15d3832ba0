/*
 * Marks one sentence with translucent rectangles, one for each of its lines, and creates a
 * separate line view on first request. The sentences must be set before a point is looked up. Each
 * draw discards the previous marks first, so one sentence at most is marked.
 */
#include "Reader/Pages/SentenceMarksView.h"

#include "Platform/Ui/Colors.h"
#include "Reader/Theme/EKOThemeManager.h"

namespace pelio {

SentenceMarksView::SentenceMarksView(const QRectF& frame, const EKOThemeManager& theme) : View(frame), m_theme(theme) {
    setUserInteractionEnabled(false);
}

qsizetype SentenceMarksView::findTheSentenceAndDraw(QPointF point) {
    if (m_sentences.isEmpty())
        return -1;

    const auto beginsBeforePoint = [point](const QRectF& line) {
        return point.y() > line.bottom() || (point.y() >= line.top() && point.x() >= line.left());
    };
    qsizetype index = m_sentences.size() - 1;
    // The search runs backwards, so the last match wins. Sentence 0 is not tested: a point above
    // all the text falls back to it.
    while (index > 0 && std::ranges::none_of(m_sentences.at(index).lines, beginsBeforePoint))
        --index;

    drawMarkForLine(index);
    return index;
}

void SentenceMarksView::drawMarkForLine(qsizetype index) {
    removeAllGrayLabels();
    // An index out of range gives an empty sentence here, so nothing is drawn.
    for (const QRectF& line : m_sentences.value(index).lines) {
        m_marks.append(add<View>(line));
        m_marks.last()->setBackgroundColor(withAlpha(m_theme.getReadPageSelectedTextThemeColor(), 0.3));
    }
}

void SentenceMarksView::removeAllGrayLabels() {
    for (View* mark : std::exchange(m_marks, {}))
        mark->discard();
}

View* SentenceMarksView::autoInitLineView() {
    if (!m_lineView) {
        m_lineView = add<View>(QRectF(0, 0, width(), 2));
        m_lineView->setBackgroundColor(withAlpha(m_theme.getReadPageAudioPanLineThemeColor(), 0.5));
    }
    return m_lineView;
}

void SentenceMarksView::uninitLineView() {
    if (m_lineView)
        std::exchange(m_lineView, nullptr)->discard();
}

} // namespace pelio
