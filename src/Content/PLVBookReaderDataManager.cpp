#include "Content/PLVBookReaderDataManager.h"

namespace pelio {

PLVBookReaderDataManager& PLVBookReaderDataManager::sharedInstance() {
    static auto* manager = new PLVBookReaderDataManager;
    return *manager;
}

void PLVBookReaderDataManager::setCurrentBookModel(const BookPtr& book) {
    m_currentBook = book;
    ++m_openingNumber;
}

} // namespace pelio
