/*
 * Turns the raw bytes of a manuscript into text and cuts that text, line by line, into a book's
 * volumes and chapters. Paragraphs gather in a buffer, which a heading, its own length or the end
 * of the text closes into a chapter of the last volume.
 */
#include "server/Manuscript.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <iconv.h>

namespace pelio::server {

namespace {

constexpr qsizetype kLongestHeading = 40;
constexpr qsizetype kLongestChapter = 20000;
// Volumes and chapters share one range of ids within a book.
constexpr qint64 kFirstVolumeId = 900001;

QString fromGb18030(QByteArray bytes) {
    const iconv_t converter = iconv_open("UTF-8", "GB18030");
    if (converter == reinterpret_cast<iconv_t>(-1))
        return {};

    // Twice the input is enough: a two-byte character takes at most three bytes in UTF-8, a
    // four-byte one at most four.
    QByteArray utf8(bytes.size() * 2, Qt::Uninitialized);
    char* input = bytes.data();
    char* output = utf8.data();
    size_t inputLeft = bytes.size();
    size_t outputLeft = utf8.size();
    iconv(converter, &input, &inputLeft, &output, &outputLeft);
    iconv_close(converter);
    // iconv() stops at a malformed or cut-off sequence and leaves input over; the part converted
    // so far is then dropped.
    return inputLeft == 0 ? QString::fromUtf8(utf8.constData(), output - utf8.constData()) : QString();
}

enum class LineKind { Paragraph, ChapterHeading, VolumeHeading };

LineKind kindOf(const QString& line) {
    static const QRegularExpression chapter(
        "^(第[0-9０-９零〇一二三四五六七八九十百千万两]+[章回节][^。]*$|(Chapter|CHAPTER) +([0-9]+|[IVXLC]+)\\b)");
    // After the numeral and its unit only white space may lead on to a title: "第一卷 风起" is a
    // heading, "第一部电影" a paragraph.
    static const QRegularExpression volume("^第[0-9０-９零〇一二三四五六七八九十百两]+[卷部](\\s[^。]*)?$");

    if (line.size() > kLongestHeading)
        return LineKind::Paragraph;
    if (chapter.match(line).hasMatch())
        return LineKind::ChapterHeading;
    return volume.match(line).hasMatch() ? LineKind::VolumeHeading : LineKind::Paragraph;
}

} // namespace

QString decodeManuscript(const QByteArray& bytes) {
    QStringDecoder decoder(QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
    // The decoder converts only when its result becomes a QString, so with `auto` here hasError()
    // would be asked too early.
    const QString text = decoder(bytes);
    return decoder.hasError() ? fromGb18030(bytes) : text;
}

void appendVolume(Book& book, const QString& name) {
    book.volumes.append({QString::number(kFirstVolumeId + book.volumes.size()), name.isEmpty() ? "正文" : name});
}

void fillChapters(Book& book, const QString& text, qint64 firstChapterId) {
    QString heading = book.name;
    QString body;
    int part = 1;

    // A heading with nothing under it, as in a table of contents, makes no chapter.
    const auto endChapter = [&] {
        if (body.isEmpty())
            return;
        if (book.volumes.isEmpty())
            appendVolume(book);

        book.chapters.append({.id = QString::number(firstChapterId + book.chapters.size()),
                              .name = part == 1 ? heading : QString("%1（%2）").arg(heading, QString::number(part)),
                              .text = std::exchange(body, {}).chopped(1),
                              .volume = static_cast<int>(book.volumes.size()) - 1,
                              .updateTime = book.updateTime});
        ++part;
    };

    for (const QStringView rawLine : QStringView(text).tokenize(u'\n')) {
        const QString line = rawLine.trimmed().toString();
        if (line.isEmpty())
            continue;

        const LineKind kind = kindOf(line);
        if (kind == LineKind::Paragraph) {
            // Tested before the paragraph is added, so none is split and a chapter can pass the
            // limit by its last one. The rest goes on under the same heading with "（2）" after it.
            if (body.size() >= kLongestChapter)
                endChapter();
            body += line + u'\n';
            continue;
        }

        // The gathered text still belongs to the old heading and volume, so it must be closed
        // before either changes.
        endChapter();
        heading = line;
        part = 1;
        if (kind == LineKind::VolumeHeading) {
            // Volume headings listed in a table of contents have no chapters; each gives way to
            // the next, which takes over its id.
            const bool isLastVolumeEmpty =
                !book.volumes.isEmpty() &&
                (book.chapters.isEmpty() || book.chapters.last().volume != book.volumes.size() - 1);
            if (isLastVolumeEmpty)
                book.volumes.removeLast();
            appendVolume(book, line);
        }
    }
    endChapter();
}

} // namespace pelio::server
