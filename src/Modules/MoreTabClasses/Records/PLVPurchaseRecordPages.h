#pragma once

#include "Modules/WebPage/PLVBookBaseWebViewController.h"

// The server's pages of what the user has bought and spent.
namespace pelio {

// A record page of the user's: it is titled, loads its address anew after every login, and leaves when a login screen
// closes without one (the page asks for the login when it cannot show the records).
class PLVUserRecordWebViewController : public PLVBookBaseWebViewController {
public:
    explicit PLVUserRecordWebViewController(QString titleKey);

protected:
    virtual QString getUrlString() const = 0;
    void viewDidLoad() override;

private:
    QString m_titleKey;
};

// The books the user has bought; a book's entry opens the chapters bought in it.
class PLVPurchaseBooksViewController : public PLVUserRecordWebViewController {
public:
    PLVPurchaseBooksViewController() : PLVUserRecordWebViewController("StringMoreTabPurchase") {}

    QString getUrlString() const override;
    void showPurchaseChapter(const QString& bookId, const QString& title) override;
    void showReaderWithBookId(const QString& bookId, const QString& chapterId) override;

protected:
    void cancelloadBookModelRequest() override;
};

// Every recharge and purchase of the user.
class PLVBillingRecordsViewController : public PLVUserRecordWebViewController {
public:
    PLVBillingRecordsViewController() : PLVUserRecordWebViewController("StringMoreTabRecord") {}

    QString getUrlString() const override;
};

// The reader's coupons.
class PLVCouponInfoViewController : public PLVUserRecordWebViewController {
public:
    PLVCouponInfoViewController() : PLVUserRecordWebViewController("StringPurchaseCoupon") {}

    QString getUrlString() const override;
};

// The chapters bought in one book. It loads again whenever it comes on screen.
class PLVPurchaseChaptersViewController : public PLVWebViewController {
public:
    PLVPurchaseChaptersViewController(QString bookId, QString titleText);

    const QString& bookid() const { return m_bookid; }

protected:
    void viewWillAppear(bool animated) override;

private:
    QString m_bookid;
    QString m_titleText;
};

} // namespace pelio
