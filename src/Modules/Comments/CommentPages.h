#pragma once

#include "Modules/Comments/PLVCommentDetailViewController.h"
#include "Modules/WebPage/PLVWebViewController.h"
#include "Shared/Base/PLVUIView.h"

#include <QPointer>

// The comment server's pages: a book's comments, one comment's thread, and the reader's own comments. Each opens a
// thread when its script asks for one.
namespace pelio {

// Opens the thread of the comment named by "messageId" (a non-empty text or a number) on `navigation`; whether it did.
bool openCommentThread(NavigationController* navigation, const PLVJSExportManagerDelegate::Dictionary& request);

class ImageView;
class PLVPopSpringButton;

// Hears the write-a-review bar.
class PLVCommentBottomViewDelegate {
public:
    virtual ~PLVCommentBottomViewDelegate() = default;
    virtual void storeCommentMakeComment() {}
};

// The bar under a book's comments: one button across it that opens the review editor, with a shadow above.
class PLVCommentBottomView : public PLVUIView {
public:
    explicit PLVCommentBottomView(const QRectF& frame);

    PLVPopSpringButton* makeCommentButton();
    ImageView* shadowView();

    // Held weakly: the bar forgets a delegate that is gone.
    void setDelegate(QObject* delegate);
    void makeComment();

private:
    PLVPopSpringButton* m_makeCommentButton = nullptr;
    ImageView* m_shadowView = nullptr;
    QPointer<QObject> m_delegate;
};

// All comments on one book.
class PLVCommentListViewController : public PLVWebViewController, public PLVCommentBottomViewDelegate {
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
    void storeCommentMakeComment() override;

    QString m_url;
    QJsonObject m_bookInfoDict;
    PLVCommentBottomView* m_bottomView = nullptr;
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
