#include "Content/PLVBookReaderDataManager.h"

#include "CommonLibs/Database/DatabaseRescue.h"
#include "Platform/System/Clock.h"

namespace pelio {

PLVBookReaderDataManager& PLVBookReaderDataManager::sharedInstance() {
    static auto* const manager = [] {
        auto* made = new PLVBookReaderDataManager;
        // A file found damaged while the app runs loses rows that the records in memory still hold.
        kShelfStartedAfresh.observe(processOwner(), [made] { made->storeAllAgain(); });
        return made;
    }();
    return *manager;
}

void PLVBookReaderDataManager::setCurrentBookModel(const BookPtr& book) {
    m_currentBook = book;
    ++m_openingNumber;
}

} // namespace pelio
