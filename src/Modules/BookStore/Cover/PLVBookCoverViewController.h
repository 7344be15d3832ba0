#pragma once

#include "Content/Download/DownloadTypes.h"
#include "Modules/WebPage/PLVBookBaseWebViewController.h"

namespace pelio {

class PLVShareViewController;

class CoverDownload;
class CoverPurchase;
class PLVBookCoverBottomView;

// A book's page in the store. Once the page has reported its book, a bar below it offers to shelve, read, and buy or
// download it.
class PLVBookCoverViewController : public PLVBookBaseWebViewController {
public:
    // Starts loading at once.
    explicit PLVBookCoverViewController(const QString& bookID);

    QString bussinessBookID() const { return m_bussinessBookID; }

    void callAppBookCoverFinsh(const QJsonObject& book) override;
    void callAppBuyBook(const QString& bookId, double price, const QString& imageUrl) override;
    void setTitleBgImage(const QImage& image) override;
    void showReaderWithBookId(const QString& bookId, const QString& chapterId) override;
    void addAppBookMarkWithJsonDic(const QJsonObject& book, AddCompletion completion) override;
    void callCoverShowCommentList(const Dictionary& request) override;
    void callCoverShowMakeComment(const Dictionary& request) override;
    void callListShowDetailComment(const Dictionary& request) override;

protected:
    std::optional<MonthlyBook> monthlyBook() const override;
    BookPtr describedBook(const QString& bookId) const override;
    void scrollViewDidScroll(QPointF offset) override;
    void clickShareBtn(View* button) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    QString info(const char* key) const { return m_bookInfoDict.value(key).toString(); }

    void loadCover();
    void connectBar();
    void connectPurchase();
    // With what the page reported, or with a pay mode and a buy state given in their place.
    void displayBookCoverBottomView(std::optional<PayMode> payMode = std::nullopt,
                                    std::optional<bool> bought = std::nullopt);
    void readAction();
    void addBookmarkAction();
    void buyFullAction();
    void downloadAction(PLVDownloadSource source);
    void callH5BuySuccess(const QString& result);

    QString m_bussinessBookID;
    QPointer<PLVShareViewController> m_sharePanel;
    Timer m_shareDelay;
    QJsonObject m_bookInfoDict; // as the page reported it, with what a purchase has changed since; empty until then
    PayMode m_bookPayMode = PayMode::Free;
    bool m_hasAppeared = false;
    PLVBookCoverBottomView* m_bar;
    CoverDownload* m_download;
    CoverPurchase* m_purchase;
};

} // namespace pelio
