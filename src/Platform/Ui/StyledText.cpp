/*
 * Measures, draws and hit-tests styled text by building a fresh Lines object for each call. Lines
 * prepares the text, breaks it into lines in m_body and, when the last line must be cut, lays that
 * line out again in m_tail. Drawing and hit-testing break and place the lines in the same way, so
 * with the same rectangle a point finds the character drawn there.
 */
#include "Platform/Ui/StyledText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>
#include <memory>

namespace pelio {
namespace {

constexpr QChar kEllipsis(0x2026);
// From the middle of a line to its baseline, in font sizes: this centres ideographs and capitals alike.
constexpr double kBaselineDrop = 0.38;
// A line still counts as fitting when it is over by no more than this.
constexpr double kWidthTolerance = 0.5;
constexpr double kHeightTolerance = 2;

// All letters and digits below the CJK blocks count, Greek and Cyrillic ones too.
bool isLatinLetter(QChar c) {
    constexpr char16_t kFirstCjk = 0x2E80;
    return c.isLetterOrNumber() && c.unicode() < kFirstCjk;
}

// Whether a curly quote or apostrophe belongs to Latin text: an opening one to the word that follows it, a closing
// one (and an apostrophe) to the word before it. Other marks in between, such as a comma, are passed over.
bool standsInLatinText(const QString& text, qsizetype index) {
    const char16_t mark = text[index].unicode();
    const bool opens = mark == u'‘' || mark == u'“';
    if (!opens && mark != u'’' && mark != u'”')
        return false;
    // In “hi” the opening quote looks ahead to h and the closing one back to i. A space met first
    // means that the mark belongs to no word.
    const qsizetype step = opens ? 1 : -1;
    for (qsizetype i = index + step; i >= 0 && i < text.size(); i += step) {
        const QChar c = text[i];
        if (c.isLetterOrNumber())
            return isLatinLetter(c);
        if (c.isSpace())
            return false;
    }
    return false;
}

// A styled text broken into lines for one width and height.
class Lines {
public:
    struct Line {
        QTextLine glyphs;
        qsizetype offset; // of the line's layout in the whole text
        double indent;
        double width;
        double top;
        double height;
        double fontSize;
    };

    Lines(const StyledText& style, double width, double height) : m_style(style), m_text(style.text) {
        // Both replacements swap one character for one, so indices in m_text still match those of
        // the runs and those that characterAt gives. Removing characters here would shift every
        // run after them.
        m_text.replace(u'\r', QChar(0x200b));
        // With a single line, later paragraphs run on behind a space. Otherwise the separator
        // breaks the line but keeps the whole text in one layout.
        m_text.replace(u'\n', style.maximumLines == 1 ? QChar(u' ') : QChar(QChar::LineSeparator));
        if (m_text.isEmpty())
            return;

        m_body = makeLayout(m_text, 0, style.maximumLines != 1);
        breakLines(width, height);
        // There is a line here: the text is not empty, and breakLines keeps the first line
        // whatever the height.
        const Line& last = m_lines.back();
        const bool textIsLeft = last.glyphs.textStart() + last.glyphs.textLength() < m_text.size();
        // Either text is left over after the last line, or the line itself is too wide, as a
        // single unwrapped line can be.
        if (style.elide != Qt::ElideNone && (textIsLeft || last.indent + last.width > width + kWidthTolerance))
            elideLastLine(width);
    }

    const std::vector<Line>& all() const { return m_lines; }
    double height() const { return m_lines.empty() ? 0 : m_lines.back().top + m_lines.back().height; }

    QRectF place(const Line& line, const QRectF& rect) const {
        const Qt::Alignment alignment = m_style.alignment;
        // A line wider than the rectangle starts at its indent, whatever the alignment. The spare
        // height may be negative instead: centred text 60 high in a height of 40 starts 10 above
        // the rectangle.
        const double spareWidth = std::max(0.0, rect.width() - line.indent - line.width);
        const double spareHeight = rect.height() - height();
        const double left = alignment & Qt::AlignHCenter ? spareWidth / 2 : alignment & Qt::AlignRight ? spareWidth : 0;
        const double top = alignment & Qt::AlignTop ? 0 : alignment & Qt::AlignBottom ? spareHeight : spareHeight / 2;
        return {rect.x() + line.indent + left, rect.y() + top + line.top, line.width, line.height};
    }

private:
    std::unique_ptr<QTextLayout> makeLayout(const QString& text, qsizetype offset, bool wraps) const {
        auto layout = std::make_unique<QTextLayout>(text, m_style.font);
        QTextOption option;
        option.setWrapMode(wraps ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        option.setUseDesignMetrics(true);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);

        QList<QTextLayout::FormatRange> formats;
        for (const TextRun& run : m_style.runs) {
            // Runs count from the start of the whole text, so they are shifted and clipped to this
            // piece. With an offset of 12, a run from 10 to 15 covers 0 to 3 here.
            const qsizetype start = std::max<qsizetype>(run.start - offset, 0);
            const qsizetype end = std::min(run.start + run.length - offset, text.size());
            if (run.start < 0 || end <= start)
                continue;
            QTextCharFormat format;
            if (run.font)
                format.setFont(*run.font);
            if (run.color)
                format.setForeground(*run.color);
            if (run.underline)
                format.setFontUnderline(true);
            if (run.strikeOut)
                format.setFontStrikeOut(true);
            formats.append({static_cast<int>(start), static_cast<int>(end - start), format});
        }
        // Added after the runs, so that the family for punctuation prevails over a run's font.
        addLatinPunctuation(text, offset, formats);
        layout->setFormats(formats);
        return layout;
    }

    // The font at a place of the whole text: the last run that covers it, else the text's own.
    const QFont& fontAt(qsizetype index) const {
        for (auto run = m_style.runs.rbegin(); run != m_style.runs.rend(); ++run) {
            if (run->font && index >= run->start && index < run->start + run->length)
                return *run->font;
        }
        return m_style.font;
    }

    void addLatinPunctuation(const QString& text, qsizetype offset, QList<QTextLayout::FormatRange>& formats) const {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (!standsInLatinText(text, i))
                continue;
            if (const QString family = latinPunctuationFamily(fontAt(offset + i)); !family.isEmpty()) {
                QTextCharFormat format;
                // Only the family is set; size and weight still come from the font beneath.
                format.setFontFamilies({family});
                formats.append({static_cast<int>(i), 1, format});
            }
        }
    }

    QFont largestFont(const QTextLine& line) const {
        // The text's own font takes part even where runs cover the whole line, so a smaller run
        // never makes a line lower.
        QFont largest = m_style.font;
        for (const TextRun& run : m_style.runs) {
            const bool inLine =
                run.start < line.textStart() + line.textLength() && run.start + run.length > line.textStart();
            if (inLine && run.font && fontSize(*run.font) > fontSize(largest))
                largest = *run.font;
        }
        return largest;
    }

    void breakLines(double width, double height) {
        double top = 0;
        m_body->beginLayout();
        while (m_style.maximumLines <= 0 || std::ssize(m_lines) < m_style.maximumLines) {
            QTextLine glyphs = m_body->createLine();
            if (!glyphs.isValid())
                break;
            const bool opensParagraph =
                glyphs.textStart() == 0 || m_text[glyphs.textStart() - 1] == QChar::LineSeparator;
            const double indent = opensParagraph ? m_style.firstLineIndent : m_style.headIndent;
            glyphs.setLineWidth(std::clamp(width - indent, 0.0, kUnbounded));

            const QFont font = largestFont(glyphs);
            if (!m_lines.empty() && top + lineHeight(font) > height + kHeightTolerance)
                break;
            // The offset is 0 because positions in m_body already count from the start of the
            // whole text.
            m_lines.push_back({glyphs, 0, indent, glyphs.naturalTextWidth(), top, lineHeight(font), fontSize(font)});
            top += lineHeight(font) + m_style.lineSpacing;
        }
        m_body->endLayout();
    }

    QTextLine setTail(const QString& text, qsizetype offset) {
        // A QTextLine refers to its layout, so replacing m_tail ends the use of any line taken
        // from the one before. The second call in elideLastLine comes after the measured line has
        // done its work.
        m_tail = makeLayout(text, offset, false);
        m_tail->beginLayout();
        QTextLine glyphs = m_tail->createLine();
        glyphs.setLineWidth(kUnbounded);
        m_tail->endLayout();
        return glyphs;
    }

    void elideLastLine(double width) {
        Line& last = m_lines.back();
        const qsizetype start = last.glyphs.textStart();
        const double room = width - last.indent;
        const QFontMetricsF metrics(m_style.font);
        // Only the rest of this paragraph is taken, so the next one is not pulled up into the
        // line.
        QString rest = m_text.sliced(start).section(QChar::LineSeparator, 0, 0);

        if (m_style.elide == Qt::ElideRight) {
            const double limit = std::max(0.0, room - metrics.horizontalAdvance(kEllipsis));
            const QTextLine whole = setTail(rest, start);
            // The character that straddles the limit is dropped as well. The ellipsis follows even
            // when this paragraph fits, since more text may come after it: with a room of 100 and
            // an ellipsis of 12, the text gets 88.
            if (whole.naturalTextWidth() > limit)
                rest.truncate(whole.xToCursor(limit, QTextLine::CursorOnCharacter));
            rest += kEllipsis;
        } else {
            rest = metrics.elidedText(rest, m_style.elide, room);
        }

        last.glyphs = setTail(rest, start);
        // Positions in m_tail start at 0, so characterAt needs this offset to get back to the
        // whole text.
        last.offset = start;
        last.width = last.glyphs.naturalTextWidth();
    }

    // A reference, so the StyledText must outlive this object.
    const StyledText& m_style;
    QString m_text;
    std::unique_ptr<QTextLayout> m_body;
    std::unique_ptr<QTextLayout> m_tail;
    std::vector<Line> m_lines;
};

} // namespace

QSizeF StyledText::size(double width) const {
    // A width of 0 or less means no limit. No line is dropped for height here; only maximumLines
    // limits them.
    const Lines lines(*this, width > 0 ? width : kUnbounded, kUnbounded);
    double widest = 0;
    for (const Lines::Line& line : lines.all())
        widest = std::max(widest, line.indent + line.width);
    return {std::ceil(widest), std::ceil(lines.height())};
}

int StyledText::lineCount(double width) const {
    return static_cast<int>(Lines(*this, width, kUnbounded).all().size());
}

void StyledText::draw(QPainter& painter, const QRectF& rect) const {
    const Lines lines(*this, rect.width(), rect.height());
    painter.save();
    painter.setPen(color);
    for (const Lines::Line& line : lines.all()) {
        const QRectF area = lines.place(line, rect);
        // The baseline hangs from the line's middle: at font size 20 it lies 7.6 below it.
        const double baseline = area.center().y() + line.fontSize * kBaselineDrop;
        // QTextLine::draw adds the line's own position to the point it is given, so that is taken
        // off first.
        line.glyphs.draw(&painter, QPointF(area.x(), baseline - line.glyphs.ascent()) - line.glyphs.position());
    }
    painter.restore();
}

qsizetype StyledText::characterAt(QPointF point, const QRectF& rect) const {
    const Lines lines(*this, rect.width(), rect.height());
    for (const Lines::Line& line : lines.all()) {
        const QRectF area = lines.place(line, rect);
        // Each line takes half the spacing on either side, so a point between two lines still
        // finds one. Points left or right of the line's text find nothing.
        if (area.adjusted(0, -lineSpacing / 2, 0, lineSpacing / 2).contains(point))
            return line.offset + line.glyphs.xToCursor(point.x() - area.x(), QTextLine::CursorOnCharacter);
    }
    return -1;
}

QSizeF textSize(const QString& text, const QFont& font) {
    return StyledText{.text = text, .font = font, .maximumLines = 1}.size();
}

QSizeF textSize(const QString& text, const QFont& font, double width, double lineSpacing) {
    return StyledText{.text = text, .font = font, .lineSpacing = lineSpacing}.size(width);
}

} // namespace pelio
