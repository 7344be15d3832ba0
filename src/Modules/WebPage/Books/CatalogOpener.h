#pragma once

#include "CommonLibs/Models/BookTypes.h"
#include "Platform/System/Clock.h"

#include <QObject>

namespace pelio {

class PLVWebViewController;

// Fetches a book's catalogue for a web page, which owns it, and pushes the catalogue page.
class CatalogOpener : public QObject {
public:
    explicit CatalogOpener(PLVWebViewController& page);

    // Replaces an opening that is still under way.
    void open(const QString& bookId, BookSource source);

private:
    // Gets the book to show, or null.
    using Completion = std::function<void(const BookPtr&)>;

    void loadOwnCatalog(const QString& bookId, const Completion& completion);
    void loadPartnerCatalog(const QString& bookId, const Completion& completion);
    void loadStoredCatalog(const QString& bookId, const Completion& completion);
    void cancelLoadCatalogRequest();
    void show(const BookPtr& book);

    PLVWebViewController& m_page;
    std::unique_ptr<QObject> m_attempt; // owns the completions of the latest opening
    BookPtr m_shownBook;
    Timer m_timeout;
    bool m_allowOpenCatalogVC = false;
};

} // namespace pelio
