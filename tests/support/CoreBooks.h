#pragma once

#include "CommonLibs/Models/PLVBookReadingInfo.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"

// Books for tests of the shelf and of what stands on it.
namespace pelio::test {

inline PLVBookMarkDataManager& shelfData() {
    return PLVBookMarkDataManager::sharedInstance();
}

// A serial named "Book <id>", not on the shelf.
inline BookPtr onlineBook(const QString& id) {
    auto book = std::make_shared<PLVBookModel>();
    book->bookID = id;
    book->bookName = "Book " + id;
    book->bookAuthor = "Ann";
    book->bookState = BookState::Serializing;
    return book;
}

// The same, added as the user would add it.
inline BookPtr shelvedBook(const QString& id) {
    const BookPtr book = onlineBook(id);
    shelfData().addBookFromBookStoreWithModel(book);
    return book;
}

inline QStringList idsOf(const BookList& books) {
    QStringList ids;
    for (const BookPtr& book : books)
        ids.append(book->bookID);
    return ids;
}

} // namespace pelio::test
