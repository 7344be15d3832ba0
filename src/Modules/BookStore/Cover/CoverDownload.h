#pragma once

#include "Content/Download/PLVDownloadItem.h"
#include "Modules/BookStore/Cover/PLVBookCoverBottomView.h"

namespace pelio {

class PLVBookBaseWebViewController;

// The whole-book download as a cover page, which owns this, starts it and shows it on its bar. A download that has been
// asked for starts even if the page is closed meanwhile.
class CoverDownload : public QObject, private PLVDownloadItemDelegate {
public:
    struct Order {
        QString bookId;
        bool isPreview = false;
        PLVDownloadSource source = PLVDownloadSource::User;
    };

    CoverDownload(PLVBookBaseWebViewController& page, PLVBookCoverBottomView& bar);

    static CoverDownloadState stateOf(const QString& bookId);

    // Mirrors the book's download on the bar, if it has one, beside any other view of it (the shelf's ring).
    void watch(const QString& bookId);
    // Asks first on a mobile network. Puts the book on the shelf.
    void request(const Order& order);

private:
    using Weak = QPointer<CoverDownload>;

    void setStatus(PLVDownloadStatus status) override;
    void updateProgress(double progress, qint64 totalBytes, qint64 receivedBytes) override;

    void showWWANAlert(const Order& order);
    void start(const Order& order);
    void giveUp();
    void showItem();
    static void downloadShelfBook(const Weak& self, const Order& order);
    static void startNewDownload(const Weak& self, const Order& order);
    static void show(const Weak& self, CoverDownloadState state);

    PLVBookBaseWebViewController& m_page;
    PLVBookCoverBottomView& m_bar;
    DownloadItemPtr m_item;
};

} // namespace pelio
