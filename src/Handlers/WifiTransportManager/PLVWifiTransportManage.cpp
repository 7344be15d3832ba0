#include "Handlers/WifiTransportManager/PLVWifiTransportManage.h"

#include "CommonLibs/Files/PLVFileManager.h"
#include "Handlers/WifiTransportManager/PLVImportBooksForWifiView.h"
#include "Handlers/WifiTransportManager/QDTTool.h"
#include "Handlers/WifiTransportManager/TransportNotifications.h"
#include "Handlers/WifiTransportManager/UploadedFile.h"
#include "Platform/System/Files.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/AlertView.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Control.h"
#include "Shared/Navigator.h"
#include "Shared/Toast/PLVToastManager.h"

#include <utility>

namespace pelio {
namespace {

constexpr double kDimmingAlpha = 0.37;
constexpr Duration kOverMaxToastPause = 4s;

// The dimmed screen around the sheet. A tap on it, or Escape, asks to leave.
class DimmingView : public Control {
public:
    using Control::Control;

protected:
    bool keyPressed(Qt::Key key) override {
        if (key == Qt::Key_Escape)
            emit clicked();
        return true;
    }
};

QString shortened(const QString& name) {
    constexpr int kKept = 10;
    return name.size() > 2 * kKept ? name.left(kKept) + "..." + name.right(kKept) : name;
}

QString displayName(const QString& path) {
    return shortened(QFileInfo(path).fileName());
}

// The book that a file would replace, named as the shelf shows it.
QString shelfName(const QString& path) {
    const BookPtr book = PLVBookMarkDataManager::sharedInstance().localBookForFile(path);
    return shortened(book && !book->bookName.isEmpty() ? book->bookName : QFileInfo(path).completeBaseName());
}

void decline(const QString& path) {
    kTransportBookCoverCancle.post();
    UploadedFile::discard(path);
}

ImportOutcome outcomeOf(AddBookResult result) {
    switch (result) {
    case AddBookResult::Added:
        return ImportOutcome::Imported;
    case AddBookResult::ShelfFull:
        return ImportOutcome::ShelfFull;
    case AddBookResult::Failed:
        break;
    }
    return ImportOutcome::NotABook;
}

} // namespace

PLVWifiTransportManage& PLVWifiTransportManage::shareInstance() {
    static auto* manager = new PLVWifiTransportManage;
    return *manager;
}

void PLVWifiTransportManage::sweepUploads() {
    const QString uploads = PLVFileManager::sharedInstance().getLocalTransportCacheDir();
    for (const QFileInfo& entry : QDir(uploads).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        removePath(entry.filePath());
}

// A file that is complete reaches the shelf even when the sheet has just been left.
// The sheet is forgotten as soon as it starts to slide away, and these stay observed for the manager's life: an import
// opened again during the slide-out gets a sheet of its own, which the old one's end leaves alone.
PLVWifiTransportManage::PLVWifiTransportManage() {
    kNewTransportBook.observe(this, [this] { newTransportBook(); });
    kTransportBookProgressChanged.observe(
        this, [this](const TransportProgress& report) { transportBookProgressChanged(report); });
    kTransportBookInterruption.observe(this, [this] { transportBookInterruption(); });
    kBookshelfOverMax.observe(this, [this] { bookshelfOverMax(); });
    // Stopping the server ends its requests, and with them the files that are still coming in.
    LifeCycle::kWillTerminate.observe(this, [this] { m_tool.reset(); });
}

PLVWifiTransportManage::~PLVWifiTransportManage() = default;

void PLVWifiTransportManage::newTransportBook() {
    if (m_transportView)
        m_transportView->uploadStarted();
}

void PLVWifiTransportManage::transportBookProgressChanged(const TransportProgress& report) {
    if (m_transportView)
        m_transportView->updateUploadProgress(report.progress);
    if (report.progress >= 1)
        fileDidArrive(report.filePath, report.answer);
}

void PLVWifiTransportManage::transportBookInterruption() {
    if (m_transportView)
        m_transportView->uploadInterrupted();
}

void PLVWifiTransportManage::showWifiTransport(PLVWifiTransportManageType type, View* target) {
    m_targetView = target;
    if (type != PLVWifiTransportManageType::WifiBook)
        return;
    if (!m_tool)
        m_tool = std::make_unique<QDTTool>(QDTTool::kWifiBookTag, this);
    m_tool->start();
}

void PLVWifiTransportManage::toolType(qint64 toolTag, QDTServerState serverState, const QString& serverHost) {
    if (toolTag != QDTTool::kWifiBookTag)
        return;
    // The sheet shows an address only while it can be used.
    const QString url = serverState == QDTServerState::On ? serverHost : QString();
    if (m_transportView)
        m_transportView->updateWifiState(url);
    else if (m_targetView)
        showSheet(url);
}

void PLVWifiTransportManage::showSheet(const QString& url) {
    auto* dimming = m_targetView->add<DimmingView>(m_targetView->bounds());
    dimming->setBackgroundColor(Qt::black);
    dimming->setAlpha(0);
    m_modalView = dimming;

    m_transportView = m_targetView->add<PLVImportBooksForWifiView>(url);
    m_transportView->setY(m_targetView->height());
    connect(dimming, &Control::clicked, this, &PLVWifiTransportManage::exitAction);
    connect(m_transportView, &PLVImportBooksForWifiView::quit, this,
            [this] { quitAction(PLVWifiTransportManageType::WifiBook); });

    m_overMaxToastPause.cancel();
    animate({.duration = 350ms, .curve = Curve::EaseOut}, [this] {
        m_modalView->setAlpha(kDimmingAlpha);
        m_transportView->setBottom(m_targetView->height());
    });
}

void PLVWifiTransportManage::exitAction() {
    if (m_transportView)
        m_transportView->quitAction();
}

void PLVWifiTransportManage::quitAction(PLVWifiTransportManageType type) {
    if (type != PLVWifiTransportManageType::WifiBook || !m_transportView)
        return;
    m_tool.reset();
    View* dimming = std::exchange(m_modalView, nullptr);
    View* sheet = std::exchange(m_transportView, nullptr);
    sheet->disconnect(this);
    const auto slideAway = [&] {
        dimming->setAlpha(0);
        sheet->setY(sheet->superview()->height());
    };
    animate({.duration = 400ms, .curve = Curve::EaseOut}, slideAway, sheet, [this, dimming, sheet](bool) {
        dimming->discard();
        sheet->discard();
        m_overMaxToastPause.cancel();
    });
    if (auto* delegate = m_delegate.get())
        delegate->quitAction(type);
}

void PLVWifiTransportManage::fileDidArrive(const QString& path, const ImportAnswer& answer) {
    if (m_transportView)
        m_transportView->uploadFinished();
    if (!PLVBookMarkDataManager::sharedInstance().localBookAddCheckRecur(path))
        return import(path, answer);

    auto* alert = new AlertView(localized("StringWifiVCWantToUploadCoverTitle").replace('?', shelfName(path)),
                                localized("StringWifiVCWantToUploadCoverMessage"), localized("StringCommonCancel"),
                                {localized("StringWifiVCCover")});
    alert->onClicked(this, [this, path, answer](int button) {
        if (button != 0)
            return import(path, answer);
        decline(path);
        answer(ImportOutcome::Declined);
    });
    alert->show();
    // The browser is not kept waiting for the user: it hears that the phone asks, and learns the answer later.
    answer(ImportOutcome::Asking);
}

// The browser hears of the outcome too, so that it does not say that a refused file was sent.
// Without a delegate nothing can take the file, which is left where it is.
void PLVWifiTransportManage::import(const QString& path, const ImportAnswer& answer) {
    auto* delegate = m_delegate.get();
    if (!delegate)
        return answer(ImportOutcome::NotTaken);
    const ImportOutcome outcome = outcomeOf(delegate->uploadFinish(path));
    answer(outcome);
    if (outcome == ImportOutcome::Imported) {
        if (m_transportView)
            m_transportView->bookImported();
        return UploadedFile::discard(path);
    }
    decline(path);
    if (outcome == ImportOutcome::ShelfFull)
        return bookshelfOverMax();
    PLVToastManager::showNoticeToastWithMsg(localized("StringWifiImportFailed").arg(displayName(path)),
                                            PLVToastMark::Error, port<Navigator>().rootView());
}

void PLVWifiTransportManage::bookshelfOverMax() {
    if (m_overMaxToastPause.isActive())
        return;
    PLVToastManager::showNoticeToastWithName("StringBookshelfAddBookFailedDismissBookReader", PLVToastMark::Error,
                                             port<Navigator>().rootView());
    m_overMaxToastPause = after(kOverMaxToastPause, this, [] {});
}

} // namespace pelio
