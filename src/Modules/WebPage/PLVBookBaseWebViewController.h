#pragma once

#include "Modules/WebPage/Books/PurchasePorts.h"
#include "Modules/WebPage/PLVWebViewController.h"

namespace pelio {

class CatalogOpener;

// A web page whose script may open books, show their catalogues, put them on the shelf and start a membership.
class PLVBookBaseWebViewController : public PLVWebViewController {
public:
    PLVBookBaseWebViewController();

    void updateBookSource(BookSource source) override { m_bookSource = source; }
    // At most one opening for each appearance of the page.
    void showReaderWithBookId(const QString& bookId, const QString& chapterId) override;
    void showCatalogWithBookId(const QString& bookId) override;
    // A full shelf and an incomplete record end with a toast: neither the page nor the completion hears of them.
    void addAppBookMarkWithJsonDic(const QJsonObject& book, AddCompletion completion) override;
    void callAppBuyMonthly(const QJsonObject& request) override;

    // Puts a book on the shelf, fetching its information first if need be, and tells the page. This goes on, and the
    // completion runs, even when the page is gone, before or meanwhile.
    static void addAppBookMarkWithBookId(const QPointer<PLVBookBaseWebViewController>& page, const QString& bookId,
                                         const AddCompletion& completion);

protected:
    // Whether each of the keys holds a text that is not empty.
    static bool hasTexts(const QJsonObject& object, std::initializer_list<const char*> keys);

    BookSource bookSource() const { return m_bookSource; }
    // The book that the whole page is about, which a membership purchase then names. Nothing for other pages.
    virtual std::optional<MonthlyBook> monthlyBook() const { return {}; }
    // The information needed to open a book could not be fetched.
    virtual void cancelloadBookModelRequest();
    // A book that the page describes well enough to be read without asking the server about it, as the partner's books
    // are, which the server does not know. Nothing for any other book.
    virtual BookPtr describedBook(const QString& bookId) const;
    // The partner's book that a page describes; its partner id may be missing.
    static BookPtr partnerBookOf(const QJsonObject& description);

    void viewWillAppear(bool animated) override;

private:
    void openReader(const BookPtr& book, qint64 chapterID, bool resumes);
    void addPartnerBook(const QJsonObject& description, const AddCompletion& completion);
    // A null book is one whose record was unusable.
    void finishAddNewBook(const BookPtr& book, bool noToast, const AddCompletion& completion);
    void finishBookExists(const QString& bookId, const AddCompletion& completion);
    void tellPageOfShelf(const QString& bookId, const QString& status);
    void showAddFailureSoon();
    void buyMonthly();
    void callBackBuyMonthlySuccess();

    CatalogOpener* m_catalog;
    QString m_monthlyCallBackName;
    Timer m_monthlyGuard;
    BookSource m_bookSource = BookSource::Online;
    bool m_isAllowReadOperate = false;
};

} // namespace pelio
