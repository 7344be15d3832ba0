#pragma once

#include "Modules/WebPage/PLVWebViewController.h"

namespace pelio {

class CatalogOpener;
class MonthlyPurchaseFlow;

// A web page whose script may open books, show their catalogues, put them on the shelf and start a membership.
class PLVBookBaseWebViewController : public PLVWebViewController {
public:
    PLVBookBaseWebViewController();

    void updateBookSource(BookSource source) override { m_bookSource = source; }
    // At most one opening for each appearance of the page.
    void showReaderWithBookId(const QString& bookId, const QString& chapterId) override;
    void showCatalogWithBookId(const QString& bookId) override;
    // A full shelf and an incomplete record end with a toast: neither the page nor the completion hears of them.
    void addAppBookMarkWithJsonDic(const QJsonObject& book, Completion completion) override;
    void callAppBuyMonthly(const QJsonObject& request) override;

    // Puts a book on the shelf, fetching its information first if need be, and tells the page. This goes on, and the
    // completion runs, even when the page is gone, before or meanwhile.
    static void addAppBookMarkWithBookId(const QPointer<PLVBookBaseWebViewController>& page, const QString& bookId,
                                         const Completion& completion);

protected:
    BookSource bookSource() const { return m_bookSource; }
    // The book that the whole page is about, which a membership purchase then names. Empty for other pages.
    virtual Dictionary monthlyBookInfo() const { return {}; }
    // The information needed to open a book could not be fetched.
    virtual void cancelloadBookModelRequest();

    void viewWillAppear(bool animated) override;

private:
    void openReader(const BookPtr& book, qint64 chapterID, bool resumes);
    void addPartnerBook(const QJsonObject& description, const Completion& completion);
    // A null book is one whose record was unusable.
    void finishAddNewBook(const BookPtr& book, bool noToast, const Completion& completion);
    void finishBookExists(const QString& bookId, const Completion& completion);
    void tellPageOfShelf(const QString& bookId, const QString& status);
    void showAddFailureSoon();

    CatalogOpener* m_catalog;
    MonthlyPurchaseFlow* m_monthly;
    BookSource m_bookSource = BookSource::Online;
    bool m_isAllowReadOperate = false;
};

} // namespace pelio
