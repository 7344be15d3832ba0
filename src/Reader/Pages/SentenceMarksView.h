#pragma once

#include "Platform/Ui/View.h"

namespace pelio {

class EKOThemeManager;

struct PageSentence {
    QString text;
    QList<QRectF> lines; // points
};

// Lies over a page that is read aloud: marks one of its sentences, and shows the line with which one is picked.
class SentenceMarksView : public View {
public:
    SentenceMarksView(const QRectF& frame, const EKOThemeManager& theme);

    const QList<PageSentence>& getLineSentences() const { return m_sentences; }
    void setLineSentences(const QList<PageSentence>& sentences) { m_sentences = sentences; }

    // Marks the last sentence that begins at or before the point and gives its index; -1 on a page without sentences.
    qsizetype findTheSentenceAndDraw(QPointF point);
    // An index that names no sentence only removes the mark.
    void drawMarkForLine(qsizetype index);
    void removeAllGrayLabels();

    View* autoInitLineView();
    void uninitLineView();

private:
    const EKOThemeManager& m_theme;
    QList<PageSentence> m_sentences;
    QList<View*> m_marks;
    View* m_lineView = nullptr;
};

} // namespace pelio
