/*
 * Fills the library's books from two sources, sample directories with a book.json and plain .txt
 * files, and answers look-ups over them. Both loaders have decodeManuscript() turn bytes into text
 * and fillChapters() cut it into chapters, then hand the book to add(), which keeps one book per
 * id. The books sit in a deque that grows only at its end, so pointers from find() and search()
 * stay good while others are added.
 */
#include "server/Library.h"

#include "CommonLibs/Utilities/Json.h"
#include "Platform/System/Files.h"
#include "Platform/System/Log.h"
#include "Platform/System/Resources.h"
#include "server/Manuscript.h"
#include "server/Protocol.h"

#include <QDir>

#include <cmath>

namespace pelio::server {

namespace {

// A stable number of seven digits.
QString idFromName(const QString& name) {
    // Eight hex digits make a 32-bit number, whose remainder lies in 0 to 8999999, so the id lies
    // in 1000000 to 9999999. Two names can still meet on one id.
    constexpr quint32 kSmallest = 1000000;
    return QString::number(kSmallest + md5Hex(name).left(8).toUInt(nullptr, 16) % (9 * kSmallest));
}

Book readSample(const QDir& directory) {
    const auto contentOf = [&](const char* name) { return readFile(directory.filePath(name)).value_or(QByteArray()); };
    // Without a readable book.json the facts read as empty text, zero or false, except `finished`,
    // which then counts as true.
    const QJsonObject facts = parseJsonObject(contentOf("book.json")).value_or(QJsonObject());

    const QJsonObject english = facts["en"].toObject();
    Book book{
        .id = directory.dirName(),
        .name = facts["name"].toString(),
        .author = facts["author"].toString(),
        .authorId = idFromName(facts["author"].toString()),
        .category = facts["category"].toString(),
        .tags = facts["tags"].toVariant().toStringList(),
        .description = facts["description"].toString(),
        .english = {.name = english["name"].toString(),
                    .author = english["author"].toString(),
                    .category = english["category"].toString(),
                    .tags = english["tags"].toVariant().toStringList(),
                    .description = english["description"].toString()},
        .coverFile = directory.filePath("cover.jpg"),
        .isFinished = facts["finished"].toBool(true),
        .isMonthly = facts["monthly"].toBool(),
        .payMode = static_cast<PayMode>(facts["payMode"].toInt()),
        .price = facts["price"].toDouble(),
        .updateTime = QDateTime::fromString(facts["updated"].toString(), Qt::ISODate).toSecsSinceEpoch(),
    };
    // The book's name and updateTime must be set by now, since fillChapters() copies them into the
    // chapters. Directory 100 numbers its chapters from 100 * 10 + 1 = 1001.
    fillChapters(book, decodeManuscript(contentOf("text.txt")), book.id.toLongLong() * 10 + 1);

    // A chapter costs a fixed price, or so much per thousand characters, to a tenth of a bean.
    const double perThousand = facts["pricePerThousandCharacters"].toDouble();
    // Every mode but Free marks chapters as paid, LimitedFree and WholeBook included. Without
    // `freeChapters` that begins at the first chapter.
    if (book.payMode != PayMode::Free) {
        for (qsizetype index = facts["freeChapters"].toInt(); index < book.chapters.size(); ++index) {
            Chapter& chapter = book.chapters[index];
            chapter.isPaid = true;
            // Rounds in tenths of a bean: 2345 characters at 5 beans per thousand give 117.25,
            // then 117, so 11.7 beans. The floor of one tenth keeps a very short chapter from
            // costing nothing.
            chapter.price = perThousand > 0 ? std::max(1.0, std::round(chapter.wordCount() * perThousand / 100)) / 10
                                            : facts["chapterPrice"].toDouble();
        }
    }
    return book;
}

} // namespace

qint64 Book::wordCount() const {
    qint64 count = 0;
    for (const Chapter& each : chapters)
        count += each.wordCount();
    return count;
}

Book Book::forReader(bool readsEnglish) const {
    Book shown = *this;
    if (!readsEnglish)
        return shown;
    const auto take = [](QString& word, const QString& english) {
        if (!english.isEmpty())
            word = english;
    };
    take(shown.name, english.name);
    take(shown.author, english.author);
    take(shown.category, english.category);
    take(shown.description, english.description);
    // Tags are exchanged as a whole list, so the two languages never mix within it.
    if (!english.tags.isEmpty())
        shown.tags = english.tags;
    return shown;
}

QStringList Book::searchWords() const {
    QStringList words = QStringList{name, author, category} + tags;
    words += QStringList{english.name, english.author, english.category} + english.tags;
    // A null QString equals an empty one, so this drops each word that is missing.
    words.removeAll(QString());
    return words;
}

const Chapter* Book::chapter(const QString& chapterId) const {
    const auto found = std::ranges::find(chapters, chapterId, &Chapter::id);
    return found == chapters.end() ? nullptr : &*found;
}

Chapter& Book::appendChapter(const QString& chapterName, const QString& text) {
    if (volumes.isEmpty())
        appendVolume(*this);

    // In book 100 without chapters this gives 1000, so the new chapter becomes 1001, as in
    // readSample(). Otherwise the ids go on from the last chapter.
    const qint64 lastId = chapters.isEmpty() ? id.toLongLong() * 10 : chapters.last().id.toLongLong();
    // The increment moves the book's own updateTime on by one second, whatever the clock says, and
    // the chapter takes the same value. The reference holds only until `chapters` changes again.
    return chapters.emplaceBack(Chapter{.id = QString::number(lastId + 1),
                                        .name = chapterName,
                                        .text = text,
                                        .volume = static_cast<int>(volumes.size()) - 1,
                                        .updateTime = ++updateTime});
}

void Library::loadSamples() {
    for (const QFileInfo& entry : QDir(resourcePath("server/library")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        add(readSample(entry.filePath()));
}

int Library::loadTextFiles(const QString& directory) {
    // The chapters of each text file start at this id, so a chapter's id is unique only within its
    // book.
    constexpr qint64 kFirstChapterId = 100001;

    int count = 0;
    for (const QFileInfo& file : QDir(directory).entryInfoList({"*.txt"}, QDir::Files)) {
        Book book{.id = idFromName(file.fileName()),
                  .name = file.completeBaseName(),
                  .author = "佚名",
                  .authorId = "0",
                  .category = "藏书",
                  .updateTime = file.lastModified().toSecsSinceEpoch()};
        fillChapters(book, decodeManuscript(readFile(file.filePath()).value_or(QByteArray())), kFirstChapterId);
        // A file that cannot be read arrives as empty bytes and so has no chapters either.
        if (book.chapters.isEmpty()) {
            Log::warning("Server", QString("%1 holds no readable text").arg(file.filePath()));
            continue;
        }

        constexpr int kDescriptionLength = 80;
        // Cut first and simplified afterwards, so line feeds become spaces and the result may be
        // shorter than the limit.
        book.description = book.chapters.first().text.left(kDescriptionLength).simplified();
        add(std::move(book));
        ++count;
    }
    return count;
}

Book& Library::add(Book book) {
    // Assigning in place keeps the book's address and its position in the list, but pointers to
    // its former chapters no longer hold.
    if (Book* existing = find(book.id))
        return *existing = std::move(book);
    return m_books.emplace_back(std::move(book));
}

Book* Library::find(const QString& bookId) {
    const auto found = std::ranges::find(m_books, bookId, &Book::id);
    return found == m_books.end() ? nullptr : &*found;
}

QList<const Book*> Library::search(const QString& keyword) const {
    QList<const Book*> matches;
    for (const Book& book : m_books) {
        // An empty keyword is contained in every word, so it finds each visible book that has any.
        if (!book.isHidden && !book.searchWords().filter(keyword, Qt::CaseInsensitive).isEmpty())
            matches.append(&book);
    }
    return matches;
}

} // namespace pelio::server
