/*
 * Holds what is known of one download, converts it to and from a map for the list file, and passes
 * changes on to the views that mirror it. The setters change the fields at once, while tellView()
 * delivers the news later, to the views registered at that moment. Since tellView() uses
 * shared_from_this(), an item has to be owned by a shared_ptr before a setter that tells views is
 * called.
 */
#include "Content/Download/PLVDownloadItem.h"

#include "Platform/System/Clock.h"
#include "Platform/System/Queues.h"

#include <algorithm>

namespace pelio {
namespace {

// Progress above this counts as having reached the end, which spares a comparison with exactly 1.
constexpr double kNearlyDone = 0.999999;

} // namespace

DownloadItemPtr PLVDownloadItem::fromDescriptionDict(const QVariantMap& entry) {
    auto item = std::make_shared<PLVDownloadItem>();
    item->taskID = entry.value("taskid").toString();
    if (item->taskID.isEmpty())
        return nullptr;

    item->title = entry.value("title").toString();
    item->sourceURL = entry.value("sourceurl").toString();
    item->playurl = entry.value("playurl").toString();
    item->totalBytes = entry.value("totalbytes").toLongLong();
    item->receivedBytes = entry.value("receivedbytes").toLongLong();
    item->m_progress = entry.value("progress").toDouble();
    // An entry without "businesstype" is read by its "type" key instead.
    item->m_businessType =
        static_cast<PLVDownloadBusinessType>(entry.value("businesstype", entry.value("type")).toInt());

    const bool hadFinished = entry.value("status").toInt() == static_cast<int>(PLVDownloadStatus::Finished);
    // No transfer is running for an entry just read, so a saved waiting, working or failed state
    // becomes Stopped.
    item->m_status = hadFinished ? PLVDownloadStatus::Finished : PLVDownloadStatus::Stopped;
    return item;
}

QVariantMap PLVDownloadItem::descriptionDict() const {
    QVariantMap entry{
        {"progress", static_cast<double>(static_cast<float>(m_progress))}, // a real of single precision
        {"status", static_cast<int>(m_status)},
        {"totalbytes", totalBytes},
        {"receivedbytes", receivedBytes},
        {"businesstype", static_cast<int>(m_businessType)},
    };
    const std::pair<const char*, QString> texts[] = {
        {"title", title}, {"taskid", taskID}, {"sourceurl", sourceURL}, {"playurl", playurl}};
    // Empty texts are left out; a missing key reads back as an empty string, so nothing is lost.
    for (const auto& [key, text] : texts) {
        if (!text.isEmpty())
            entry.insert(key, text);
    }
    return entry;
}

void PLVDownloadItem::setStatus(PLVDownloadStatus status) {
    m_status = status;
    tellView([status](PLVDownloadItemDelegate& view) { view.setStatus(status); });
}

void PLVDownloadItem::setBusinessType(PLVDownloadBusinessType type) {
    m_businessType = type;
    tellView([type](PLVDownloadItemDelegate& view) { view.setFileType(type); });
}

void PLVDownloadItem::setProgress(double progress) {
    // After 0.5 a report of 0.3 is ignored, but after 1 it is accepted, so a download that starts
    // over can count up again. Views are not told from here.
    if (m_progress > kNearlyDone || progress > m_progress)
        m_progress = progress;
}

void PLVDownloadItem::updateProgress(double progress, qint64 total, qint64 received) {
    setProgress(progress);
    totalBytes = total;
    receivedBytes = received;
    // Passes the progress as kept, not as reported, so a view does not see it fall back either.
    // The numbers are captured now: several pending updates each deliver their own.
    tellView([shown = m_progress, total, received](PLVDownloadItemDelegate& view) {
        view.updateProgress(shown, total, received);
    });
}

void PLVDownloadItem::addView(PLVDownloadItemDelegate* view) {
    // Views that are gone are dropped here, so the list does not grow with every cell that ever showed the item.
    m_views.removeIf([](const WeakRef<PLVDownloadItemDelegate>& held) { return !held.get(); });
    if (view && !hasView(view))
        m_views.append(view);
}

void PLVDownloadItem::removeView(PLVDownloadItemDelegate* view) {
    // Takes the chance to drop views that are gone as well.
    m_views.removeIf(
        [view](const WeakRef<PLVDownloadItemDelegate>& held) { return !held.get() || held.get() == view; });
}

bool PLVDownloadItem::hasView(const PLVDownloadItemDelegate* view) const {
    // A null view has to be ruled out first, or it would match a held view that is gone.
    return view && std::ranges::any_of(m_views, [view](const auto& held) { return held.get() == view; });
}

void PLVDownloadItem::tellView(std::function<void(PLVDownloadItemDelegate&)> message) {
    // The message holds the item, which therefore lives until delivery even if it leaves the
    // download list. The views are looked up only then: clearing them silences messages already on
    // their way, and a view added meanwhile hears them.
    onMain(processOwner(), [item = shared_from_this(), message = std::move(message)] {
        // From a copy of the list, since a view may add or remove views while it hears the message.
        for (const WeakRef<PLVDownloadItemDelegate>& held : item->views()) {
            if (PLVDownloadItemDelegate* view = held.get())
                message(*view);
        }
    });
}

} // namespace pelio
