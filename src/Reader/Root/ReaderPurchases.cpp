#include "Reader/Root/ReaderPurchases.h"

#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Partner/PLVMiguUtil.h"
#include "CommonLibs/Settings/PLVUserSettings.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/User/UserNotifications.h"
#include "Content/ReaderData/EKODataManager.h"
#include "Modules/Purchase/Monthly/PLVMonthlyPurchaseFlow.h"
#include "Modules/Purchase/PLVPurchaseManager.h"
#include "Modules/Purchase/PurchaseConnections.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/Port.h"
#include "Platform/System/Queues.h"
#include "Reader/Pages/EKOReadPageNormalViewController.h"
#include "Reader/Root/NVKRootViewController.h"
#include "Reader/Root/ReaderListening.h"
#include "Reader/Root/ReaderMenu.h"
#include "Reader/Theme/EKOThemeManager.h"
#include "Shared/Toast/PLVToastManager.h"

namespace pelio {
namespace {

EKODataManager& hub() {
    return EKODataManager::sharedInstance();
}

QList<qint64> idsOf(const QStringList& chapterIds) {
    QList<qint64> ids;
    for (const QString& id : chapterIds)
        ids.append(id.toLongLong());
    return ids;
}

} // namespace

ReaderPurchases::ReaderPurchases(NVKRootViewController& root) : QObject(&root), m_root(root) {
    kLoginLogoutUserDidChanged.observe(this, [this] { responseLoginLogoutUserDidChange(); });
    // Only once the new user's shelf and records are loaded can the book be theirs.
    kUserDidChangedWithDataUpdated.observe(this, [this](const QString&) { reloadForNewUser(); });
}

PLVPurchaseManager& ReaderPurchases::purchaseManager() {
    if (!m_purchaseManager) {
        m_purchaseManager = new PLVPurchaseManager(this);
        m_purchaseManager->setTargetController(&m_root);
        m_purchaseManager->setDelegateObject(this);
        m_purchaseManager->setIsNight(m_root.getThemeManager().isNightMode());
        m_purchaseManager->setNotShowMask(true);
        // The menu closes its panels before it opens.
        setReaderPurchaseManager(m_purchaseManager);
        initBookInfoForPurchaseManager();
    }
    return *m_purchaseManager;
}

void ReaderPurchases::initBookInfoForPurchaseManager() {
    m_readerUserId = PLVUserManager::sharedInstance().userId();
    if (!m_purchaseManager)
        return;
    if (ImageView* cover = m_purchaseManager->getBookCoverImageView())
        hub().setCoverImageForImageView(cover);
    m_purchaseManager->setMiguMode(hub().isMiguBook());
}

void ReaderPurchases::responseLoginLogoutUserDidChange() {
    if (!m_root.isShowing() || PLVUserManager::sharedInstance().userId() == m_readerUserId)
        return;
    // What the page offers was for the user before.
    if (m_purchaseManager)
        m_purchaseManager->hideAllViews();
    if (m_root.isAudioBookMode())
        port<ReaderListening>().audioBookExit();
    if (!PLVUserManager::sharedInstance().isLogin())
        onMain(this, [this] { m_root.goToBookShelf(); });
}

void ReaderPurchases::reloadForNewUser() {
    if (!m_root.isShowing() || PLVUserManager::sharedInstance().userId() == m_readerUserId)
        return;
    m_readerUserId = PLVUserManager::sharedInstance().userId();
    if (m_purchaseManager)
        m_purchaseManager->hideAllViews();
    // The new user reads on in place, with their own catalogue; without a user, or where the book cannot be theirs,
    // the reader closes onto the shelf.
    if (!PLVUserManager::sharedInstance().isLogin() || !hub().readingChapter ||
        !hub().setNewBookModel(hub().readingBook))
        return m_root.goToBookShelf();
    hub().asyncLoadChapter(hub().readingChapter->chapterID, true, this, [this](const ChapterItemPtr& loaded) {
        if (!m_root.isShowing())
            return;
        if (loaded)
            hub().readingChapter = loaded;
        if (!m_root.gotoChapter(hub().readingChapter))
            m_root.goToBookShelf();
    });
}

bool ReaderPurchases::setPurchaseInfo(const ChapterItemPtr& chapter) {
    if (!chapter || !hub().readingBook)
        return false;
    const EKOChapterPurchaseInfo info = hub().getChapterPurchaseInfo(chapter->chapterID);
    if (!info.valid)
        return false;
    if (info.payStatus == PLVPurchaseManager::kChapter) {
        purchaseManager().configureForChapter(chapter->chapterID, hub().readingBook->bookID, chapter->chapterName,
                                              info.price);
        return true;
    }
    if (info.payStatus == PLVPurchaseManager::kWholeBook) {
        purchaseManager().configureForBook(hub().readingBook->bookID, info.price, chapter->chapterID);
        return true;
    }
    return false;
}

void ReaderPurchases::purchaseFromChapter(const ChapterItemPtr& chapter, const BatchBuyPtr& offer, qint64 batchIndex) {
    if (!m_root.isShowing() || !purchaseManager().canDoAutoShow())
        return;
    PLVUserManager::sharedInstance().autoCheckLogin(this, [this, chapter, offer, batchIndex] {
        if (!m_root.isShowing() || !setPurchaseInfo(chapter))
            return;
        if (m_root.menu().panelAnimating() != PanelAnimation::Hiding)
            m_root.menu().hideAuxiliaryVCAndAllSubViews();
        purchaseManager().setIsNight(m_root.getThemeManager().isNightMode());
        purchaseManager().updateBatchModelForCurrentChapter(offer, batchIndex);
        purchaseManager().autoShowBatchSelectOrBuyView();
    });
}

void ReaderPurchases::purchaseMonthly(const ChapterItemPtr& chapter) {
    if (!m_root.isShowing() || !chapter || !hub().readingBook || !purchaseManager().canDoAutoShow() || m_monthlyFlow)
        return;
    PLVUserManager::sharedInstance().autoCheckLogin(this, [this] {
        if (!m_root.isShowing() || !hub().readingBook || m_monthlyFlow)
            return;
        if (m_root.menu().panelAnimating() != PanelAnimation::Hiding)
            m_root.menu().hideAuxiliaryVCAndAllSubViews();
        auto* flow = new PLVMonthlyPurchaseFlow(
            m_root, MonthlyBook{hub().readingBook->bookID, hub().readingBook->bookName}, [this](bool bought) {
                const MonthlyPtr offer = m_monthlyFlow ? m_monthlyFlow->offer() : nullptr;
                if (!bought || !m_root.isShowing())
                    return;
                const bool included = offer && offer->bookInfo.isMonthlyBook;
                hub().setUpdatedIsMonthlyBook(included);
                if (!included)
                    return;
                // The chapter opens in full once the account says that the reader is a member.
                PLVUserManager::sharedInstance().wallet().updateBalance(this, [this](BalanceResult) {
                    if (m_root.isShowing())
                        showFree();
                });
            });
        flow->setSuperViewType(PLVMonthlySuperViewType::Reader);
        m_monthlyFlow = flow;
        flow->start();
    });
}

void ReaderPurchases::updateBatchModel(const BatchBuyPtr& offer, const ChapterItemPtr&) {
    if (m_root.isShowing() && m_purchaseManager)
        m_purchaseManager->updateBatchModelForCurrentChapter(offer);
}

void ReaderPurchases::markBought(const QStringList& chapterIds) {
    hub().setPurchaseResultForChaptersSuccess(idsOf(chapterIds));
    purchaseManager().hideAllViews();
    if (!hub().isMiguBook())
        doWifiAutoDownloadByChapterIds(chapterIds);
}

void ReaderPurchases::reload() {
    if (hub().readingChapter)
        m_root.gotoChapter(hub().readingChapter);
}

void ReaderPurchases::showFree() {
    if (hub().readingChapter)
        hub().setChaptersReadable({hub().readingChapter->chapterID});
    updateBook();
    purchaseManager().hideAllViews();
    reload();
}

void ReaderPurchases::updateBook() {
    hub().asyncUpdateBookAndChapterData();
}

void ReaderPurchases::buyChaptersWithResult(PLVBuyResult result, const QString&, const QStringList& chapterIds) {
    if (!m_root.isShowing())
        return;
    PLVPurchaseManager& manager = purchaseManager();
    switch (result) {
    case PLVBuyResult::Bought:
        markBought(chapterIds);
        return reload();
    case PLVBuyResult::GoToRecharge:
        return manager.showRechargeView();
    case PLVBuyResult::Closed:
        return manager.hideAllViews();
    case PLVBuyResult::PriceChanged:
        return updateBook();
    case PLVBuyResult::OffShelf:
        updateBook();
        return manager.hideAllViews();
    case PLVBuyResult::FreeOrMonthly:
    case PLVBuyResult::NotPaidBook:
        return showFree();
    case PLVBuyResult::BatchChooser:
        return manager.showBatchSelectView();
    case PLVBuyResult::CouponChooser:
        return manager.showCouponSelectView();
    case PLVBuyResult::RefetchBatchInfo:
        return manager.tryUpdateBatchInfo();
    case PLVBuyResult::RefreshBook:
        updateBook();
        return manager.tryUpdateBatchInfo();
    case PLVBuyResult::ReloadChapter:
        manager.hideAllViews();
        return reload();
    default:
        return;
    }
}

void ReaderPurchases::rechargeResult(PLVRechargeResult result) {
    if (!m_root.isShowing())
        return;
    PLVPurchaseManager& manager = purchaseManager();
    switch (result) {
    case PLVRechargeResult::Success:
        // What the panel held is bought without a further tap.
        manager.autoPurchase([this](PLVBuyResult bought, const QStringList& chapterIds) {
            if (!m_root.isShowing())
                return;
            PLVPurchaseManager& coordinator = purchaseManager();
            switch (bought) {
            case PLVBuyResult::Bought:
                markBought(chapterIds);
                return reload();
            case PLVBuyResult::IdentityFailed:
                return;
            case PLVBuyResult::PriceChanged:
                updateBook();
                return coordinator.showBuyView();
            case PLVBuyResult::OffShelf:
                updateBook();
                return coordinator.hideAllViews();
            case PLVBuyResult::FreeOrMonthly:
            case PLVBuyResult::NotPaidBook:
                return showFree();
            case PLVBuyResult::RefetchBatchInfo:
                coordinator.tryUpdateBatchInfo();
                return coordinator.showBuyView();
            case PLVBuyResult::RefreshBook:
                updateBook();
                coordinator.tryUpdateBatchInfo();
                return coordinator.showBuyView();
            default:
                return coordinator.showBuyView();
            }
        });
        return;
    case PLVRechargeResult::Cancelled:
        return manager.hideAllViews();
    case PLVRechargeResult::Back:
    case PLVRechargeResult::UserChanged:
        return manager.backToUpperView();
    case PLVRechargeResult::BalanceStale:
        return manager.showBuyViewWithRefreshBalanceNotice(true);
    default:
        return;
    }
}

void ReaderPurchases::miguRechargeResult(bool finished, int rechargeType) {
    if (!m_root.isShowing() || !hub().readingBook)
        return;
    purchaseManager().hideAllViews();
    if (!finished)
        return;
    purchaseManager().setRecoverMiguBuyType(true);
    reload();
    // WeChat pays in its own program; the partner knows of the payment once the reader is back.
    if (rechargeType != static_cast<int>(PLVMiguUtil::PayType::WeChat))
        return;
    auto* watch = new QObject(this);
    LifeCycle::kDidBecomeActive.observe(watch, [this, watch] {
        LifeCycle::kDidBecomeActive.stopObserving(watch);
        watch->deleteLater();
        if (m_root.isShowing())
            reload();
    });
}

void ReaderPurchases::doWifiAutoDownloadByChapterIds(const QStringList& chapterIds) {
    if (!PLVUserSettings::sharedInstance().wifiAutoDownloadSwitch() || !PLVNetWorkManager::isReachableViaWiFi())
        return;
    if (chapterIds.size() >= 2) {
        PLVToastManager::showNoticeToastWithName("StringPurchaseWifiAutoDownload", PLVToastMark::Error, m_root.view());
        hub().downloadChapter(idsOf(chapterIds));
    } else if (purchaseManager().getPurchaseType() == PLVPurchaseManager::kWholeBook) {
        PLVToastManager::showNoticeToastWithName("StringPurchaseWifiAutoDownload", PLVToastMark::Error, m_root.view());
        m_root.menu().downloadBuyWifiAutoDownload();
    }
}

} // namespace pelio
