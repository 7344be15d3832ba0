/*
 * Shows the state of one download as an icon inside a progress ring. setItem registers the ring as
 * a view of the item, whose news then arrives through setStatus and updateProgress. Both ignore
 * the values they are handed and read the followed item again, and showItem turns its state into
 * what is visible.
 */
#include "Modules/BookShelfClasses/BookShelfViews/BookDownloadRing.h"

#include "CommonLibs/Models/PLVBookModel.h"
#include "Content/Download/PLVDownloadManager.h"
#include "Platform/System/Queues.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/ShapeView.h"
#include "Shared/Theme/PLVAppThemeManager.h"

namespace pelio {
namespace {

constexpr double kDiameter = 26;
constexpr Duration kBlurInterval = 5s;

QString iconName(PLVDownloadStatus status) {
    switch (status) {
    case PLVDownloadStatus::Waiting:
        return "bookshelf_download_status_waiting.png";
    case PLVDownloadStatus::Downloading:
        return "bookshelf_download_status_paused.png";
    case PLVDownloadStatus::Stopped:
        return "bookshelf_download_status_resume.png";
    case PLVDownloadStatus::Failed:
        return "bookshelf_download_status_error.png";
    // showItem hides the ring and returns before it would ask for this icon.
    case PLVDownloadStatus::Finished:
        break;
    }
    return {};
}

} // namespace

BookDownloadRing::BookDownloadRing(QPointF origin) : BlurView({origin, QSizeF(kDiameter, kDiameter)}) {
    setName("shelf.downloadRing");
    setUserInteractionEnabled(false);
    setCornerRadius(kDiameter / 2);
    setTintColor(withAlpha(Qt::black, 0.6));

    m_circle = add<ShapeView>(bounds());
    m_circle->setPath(ShapeView::ring({3, 3, 20, 20}));
    m_circle->setStroke(themeColor("AppCommonThemeColor"), 2);
    m_statusIcon = add<ImageView>(QRectF(2, 2, 22, 22));
}

void BookDownloadRing::setItem(const DownloadItemPtr& item, const BookPtr& book) {
    // Leaves the old item before joining the new one, so that the ring gets no more news from it.
    // Setting the same item again removes and adds the ring once.
    if (m_item)
        m_item->removeView(this);
    m_item = item;
    m_book = book;
    if (m_item)
        m_item->addView(this);
    showItem();
}

void BookDownloadRing::setStatus(PLVDownloadStatus) {
    showItem();
}

void BookDownloadRing::updateProgress(double, qint64, qint64) {
    if (isCurrent())
        m_circle->setStrokeEnd(m_item->progress());
}

// The book is held weakly, so the ring does not keep it alive; once it is gone, the item no longer
// counts as current.
bool BookDownloadRing::isCurrent() const {
    const BookPtr book = m_book.lock();
    return m_item && book && book->isDownloading() &&
           PLVDownloadManager::sharedInstance().downloadItemByID(book->bookID) != nullptr;
}

void BookDownloadRing::showItem() {
    // An item that is not current is treated as finished, which also covers a null item, so m_item
    // is not touched below in that case.
    const PLVDownloadStatus status = isCurrent() ? m_item->status() : PLVDownloadStatus::Finished;
    setHidden(status == PLVDownloadStatus::Finished);
    setRefreshInterval(isHidden() ? 0s : kBlurInterval);
    if (isHidden())
        return;

    m_statusIcon->setImage(picture(iconName(status)));
    m_circle->setHidden(status == PLVDownloadStatus::Waiting || status == PLVDownloadStatus::Failed);
    m_circle->setStrokeEnd(status == PLVDownloadStatus::Failed ? 0 : m_item->progress());
    onMain(this, [this] { refresh(); });
}

} // namespace pelio
