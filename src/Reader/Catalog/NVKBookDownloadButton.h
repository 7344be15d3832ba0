#pragma once

#include "Content/Download/PLVDownloadItem.h"
#include "Content/ReaderData/ReaderRecords.h"
#include "Reader/Controls/EKOButton.h"

namespace pelio {

// Downloads the open book, or its preview chapters, and shows how that is going. It serves one opening of one book,
// so a download that goes on after the book was closed never shows on another book's button.
class NVKBookDownloadButton : public EKOButton, public PLVDownloadItemDelegate {
public:
    struct Actions {
        // Fetches the catalogue, and answers whether the book has one now.
        std::function<void(std::function<void(bool)>)> loadCatalog;
        // The download has paused or ended, so other chapters may be on the device now.
        std::function<void()> downloadStopped;
        // Where the notices about the panel's own steps show; none means the key window.
        std::function<View*()> toastView;
    };

    NVKBookDownloadButton(const EKOThemeManager& theme, const QRectF& frame, BookItemPtr book, Actions actions);

    bool servesOpenBook() const;

    // Hides the button when the book has nothing to download, and gives it the title that fits the book's options.
    void refresh();

    // Asks first on a mobile network.
    void requestDownload(PLVDownloadSource source);

    void setStatus(PLVDownloadStatus status) override;
    void updateProgress(double progress, qint64 totalBytes, qint64 receivedBytes) override;

private:
    bool isOffered() const;
    bool checkNetwork() const;
    View* toastView() const { return m_actions.toastView ? m_actions.toastView() : nullptr; }
    bool isMirroring() const { return servesOpenBook() && !isHidden(); }
    DownloadItemPtr downloadItem() const;

    void offer(const QString& titleKey);
    void inform(const QString& title);
    void showProgress(double progress);

    void doDownloadActionAutoGetCatalog(PLVDownloadSource source);
    void doDownloadAction(PLVDownloadSource source);
    void didStart(PLVDownloadSource source);
    void didFailToStart();

    BookItemPtr m_book;
    Actions m_actions;
};

} // namespace pelio
