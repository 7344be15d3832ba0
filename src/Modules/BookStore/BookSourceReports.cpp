/*
 * Defers a book's source statistics, then binds the book to its source and passes on whatever the
 * binding yields; an unknown source ends it without a report.
 */
#include "Modules/BookStore/BookSourceReports.h"

#include "CommonLibs/Statistics/PLVUserStatisticManager.h"
#include "CommonLibs/User/PLVUserManager.h"

namespace pelio {

void reportBookSourceLater(const QString& bookId, std::function<void(const StatExtras&)> report) {
    after(3s, processOwner(), [bookId, report = std::move(report)] {
        auto& statistics = PLVUserStatisticManager::sharedInstance();
        // Read when the wait ends, so the binding goes to whoever is the user then.
        const QString userId = PLVUserManager::sharedInstance().userId();
        statistics.createBookBinding(bookId, userId);
        if (const auto source = statistics.generatePubBindingExtInfo(bookId, userId))
            report(*source);
    });
}

void reportBookSourceLater(const QString& bookId, const QString& click, const QString& page) {
    reportBookSourceLater(bookId, [click, page](const StatExtras& source) { reportClick(click, page, source); });
}

} // namespace pelio
