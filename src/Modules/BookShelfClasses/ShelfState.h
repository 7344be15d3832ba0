#pragma once

#include "CommonLibs/Models/BookTypes.h"

#include <QImage>

namespace pelio {

// What the parts of the shelf screen share: the books as they are shown, and what is going on.
struct ShelfState {
    BookList currentBooks;           // the whole shelf in display order
    BookList currentCollectionBooks; // those of the grid
    BookPtr recentBookModel;         // that of the strip

    bool editStatus = false;
    bool isSyncBookMarking = false; // edit mode must wait: the merge would change the books under the selection
    bool clickAsyncBlock = false;   // a book is opening or a jump is under way, so further taps are ignored

    // The cover as the shelf drew it for the book it opened last, generated covers included, with that book's id.
    QImage coverImage;
    QString coverImageBookId;

    // The grid leaves the recent book out when it heads the list. Behind the recommendations it shows twice.
    void setBooks(const BookList& books, const BookPtr& recent) {
        currentBooks = books;
        recentBookModel = recent;
        currentCollectionBooks = recent && books.value(0) == recent ? books.mid(1) : books;
    }

    // Each book of the grid and the strip, once.
    BookList shownBooks() const {
        BookList books = currentCollectionBooks;
        if (recentBookModel && !books.contains(recentBookModel))
            books.append(recentBookModel);
        return books;
    }
};

} // namespace pelio
