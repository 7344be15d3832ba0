#pragma once

#include "Modules/Comments/PLVCommentDetailViewController.h"
#include "Modules/WebPage/PLVWebViewController.h"

// The comment server's pages: a book's comments, one comment's thread, and the reader's own comments. Each opens a
// thread when its script asks for one.
namespace pelio {

// Opens the thread of the comment named by "messageId" (a non-empty text or a number) on `navigation`.
void openCommentThread(NavigationController* navigation, const PLVJSExportManagerDelegate::Dictionary& request);

// All comments on one book.
class PLVCommentListViewController : public PLVWebViewController {
public:
    // The address ends in the book's id and "/"; `book` is the cover page's information about it.
    PLVCommentListViewController(const QString& url, const QJsonObject& book);

    const QJsonObject& bookInfoDict() const { return m_bookInfoDict; }

    void callListShowDetailComment(const Dictionary& request) override;
    void webViewLoadingSuccess(bool succeeded) override;
    // The page's header picture goes behind the title bar, which then follows the page and fades its title in.
    void setTitleBgImage(const QImage& image) override;
    void scrollViewDidScroll(QPointF offset) override;

    // A review that the server accepted: shown in the list at once when it is published ("level" 1).
    void sendCommentSuccessToastHandle(const QJsonObject& info, const QString& score, const QString& content);

protected:
    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;

private:
    // The bar comes with the page's first report of a load, once.
    void callAppCommentListFinish();
    void storeCommentMakeComment();

    QString m_url;
    QJsonObject m_bookInfoDict;
    View* m_bottomView = nullptr;
};

// The comments the reader has written. A login reloads it with the new user; a login left without one closes it.
class PLVMyCommentsViewController : public PLVWebViewController {
public:
    PLVMyCommentsViewController();

    void callListShowDetailComment(const Dictionary& request) override;

protected:
    void viewDidLoad() override;
};

} // namespace pelio
