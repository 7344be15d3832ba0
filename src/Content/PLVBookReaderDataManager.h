#pragma once

#include "Content/Catalogue/CatalogKeeper.h"
#include "Content/Chapters/ChapterLoader.h"
#include "Content/Records/ReadingRecords.h"

namespace pelio {

// The process's catalogues, chapter texts and reading records (see the three bases), and the book that is being read.
// Main thread only.
class PLVBookReaderDataManager : public CatalogKeeper, public ChapterLoader, public ReadingRecords {
public:
    static PLVBookReaderDataManager& sharedInstance();

    // The book that is, or last was, open in the reader. Set it for every opening, before the reader asks for content.
    const BookPtr& currentBookModel() const { return m_currentBook; }
    void setCurrentBookModel(const BookPtr& book);
    // Changes with every setCurrentBookModel().
    quint64 openingNumber() const { return m_openingNumber; }

private:
    PLVBookReaderDataManager() = default;

    BookPtr m_currentBook;
    quint64 m_openingNumber = 0;
};

} // namespace pelio
