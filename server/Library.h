#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>

namespace pelio::server {

enum class PayMode { LimitedFree = -1, Free = 0, WholeBook = 1, PerChapter = 3 };

struct Chapter {
    QString id;
    QString name;
    // Paragraphs separated by line feeds, without the chapter's name.
    QString text;
    // An index into Book::volumes.
    int volume = 0;
    bool isPaid = false;
    // Beans.
    double price = 0;
    // Unix seconds.
    qint64 updateTime = 0;

    int wordCount() const { return static_cast<int>(text.size()); }
};

struct Volume {
    QString id;
    QString name;
};

// What a reader reads about a book before opening it.
struct BookWords {
    QString name;
    QString author;
    QString category;
    QStringList tags;
    QString description;
};

struct Book {
    QString id;
    QString name;
    QString author;
    QString authorId;
    QString category;
    QStringList tags;
    QString description;
    // The same for a reader of English; where a word is missing the one above stands.
    BookWords english;
    // A picture on disk; empty for a book without a cover. Site::coverUrl() gives its address.
    QString coverFile;

    bool isFinished = true;
    bool isHidden = false;
    bool isMonthly = false;
    PayMode payMode = PayMode::Free;
    // Beans, for a book sold whole.
    double price = 0;
    // Unix seconds of the last change of the catalogue.
    qint64 updateTime = 0;

    // Never empty once the book has a chapter.
    QList<Volume> volumes;
    QList<Chapter> chapters;

    // As the protocol numbers it: 1 serialising, 2 finished.
    int state() const { return isFinished ? 2 : 1; }
    // The book with the words for a reader of that language. Cheap: the chapters are shared, not copied.
    Book forReader(bool readsEnglish) const;
    // Its name, author, category and tags in both languages.
    QStringList searchWords() const;
    qint64 wordCount() const;
    const Chapter* chapter(const QString& chapterId) const;
    // Adds a free chapter with the next id to the last volume, and moves updateTime on.
    Chapter& appendChapter(const QString& chapterName, const QString& text);
};

// The books on offer. The samples in resources/server/library:
//
//     100  free, finished, chapters 1001 to 1010      400  sold whole, first chapter free
//     200  free, serialising, two volumes             500  free, finished
//     300  paid by chapter after the first three      600  free, finished
//     700  serialising, paid by chapter after the first three, priced by length
//
// A sample's chapter ids count up from ten times its own id, plus one.
class Library {
public:
    void loadSamples();
    // Adds each ".txt" file of the directory as a free book, whose id follows from the file's name. Gives their number.
    int loadTextFiles(const QString& directory);

    // Replaces a book with the same id.
    Book& add(Book book);
    // Null when there is no such book.
    Book* find(const QString& bookId);
    const std::deque<Book>& books() const { return m_books; }
    // The visible books whose name, author, category or a tag, in either language, contains the keyword.
    QList<const Book*> search(const QString& keyword) const;

private:
    std::deque<Book> m_books;
};

} // namespace pelio::server
