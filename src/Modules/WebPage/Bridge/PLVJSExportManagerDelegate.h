#pragma once

#include "CommonLibs/Models/BookTypes.h"

#include <QJsonObject>

#include <functional>
#include <optional>

class QImage;

namespace pelio {

class PLVDownloadItem;

// What a page's script can ask of the controller that shows it. Everything arrives on the main thread.
class PLVJSExportManagerDelegate {
public:
    using Dictionary = std::optional<QJsonObject>; // nothing when the page's argument did not parse
    using AddCompletion = std::function<void(bool added)>;

    virtual ~PLVJSExportManagerDelegate() = default;

    // Any page.
    virtual void webViewLoadingSuccess(bool /*succeeded*/) {}
    virtual void setNavigationTitle(const QString& /*escapedTitle*/) {}
    virtual void showLogin(const QString& /*callBackName*/) {}
    virtual void openAppBookStore() {}

    // Pages that show books.
    virtual void updateBookSource(BookSource /*source*/) {}
    virtual void showReaderWithBookId(const QString& /*bookId*/, const QString& /*chapterId*/) {}
    virtual void showCatalogWithBookId(const QString& /*bookId*/) {}
    virtual void addAppBookMarkWithJsonDic(const QJsonObject& /*book*/, AddCompletion /*completion*/) {}
    virtual void callAppBuyMonthly(const QJsonObject& /*request*/) {}
    virtual void showPurchaseChapter(const QString& /*bookId*/, const QString& /*title*/) {}
    virtual void downloadBookWithBookId(const QString& /*bookId*/) {}
    virtual void continueToDownloadWithDownloadItem(PLVDownloadItem& /*item*/) {}

    // The book cover and the comment pages.
    virtual void callAppBookCoverFinsh(const QJsonObject& /*book*/) {}
    virtual void callAppBuyBook(const QString& /*bookId*/, double /*price*/, const QString& /*imageUrl*/) {}
    virtual void callBookCoverDownloadType(qint64 /*type*/) {}
    virtual void setTitleBgImage(const QImage& /*image*/) {}
    virtual void callCoverShowCommentList(const Dictionary& /*request*/) {}
    virtual void callCoverShowMakeComment(const Dictionary& /*request*/) {}
    virtual void callListShowDetailComment(const Dictionary& /*request*/) {}
    virtual void callClickReplyComment(const QJsonObject& /*request*/) {}
};

} // namespace pelio
