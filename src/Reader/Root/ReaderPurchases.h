#pragma once

#include "Content/ReaderData/ReaderRecords.h"
#include "Modules/Purchase/PLVMonthlyModel.h"
#include "Modules/Purchase/PurchasePanels.h"
#include "Platform/System/Clock.h"
#include "Reader/Core/PageTarget.h"

#include <QObject>
#include <QPointer>

namespace pelio {

class NVKRootViewController;
class PLVMonthlyPurchaseFlow;
class PLVPurchaseManager;

// The reading screen's purchases: it opens the purchase panels for a page's chapter, hears how they ended and shows
// the bought chapters in full, and after a recharge buys what the panel held.
class ReaderPurchases : public QObject,
                        public PLVBuyViewControllerDelegate,
                        public PLVRechargeInvokeViewControllerDelegate,
                        public MiguRechargeDelegate,
                        public PLVMonthlyAlertDelegate {
public:
    explicit ReaderPurchases(NVKRootViewController& root);

    // The reader's own coordinator, made on first use.
    PLVPurchaseManager& purchaseManager();
    // At every opening: the cover and the kind of book that the panels show.
    void initBookInfoForPurchaseManager();

    // From a page's buttons (BatchIndex), behind the login gate.
    void purchaseFromChapter(const ChapterItemPtr& chapter, const BatchBuyPtr& offer, qint64 batchIndex);
    void updateBatchModel(const BatchBuyPtr& offer, const ChapterItemPtr& chapter);
    // From a page's membership button, behind the login gate. A membership that takes in the book shows the chapter
    // in full at once.
    // Without an offer the flow fetches one itself.
    void purchaseMonthly(const ChapterItemPtr& chapter, const MonthlyPtr& offer = nullptr);
    // After the book's data was refreshed: a member of an included book whose membership ends today or tomorrow
    // is told so, with the way to renew it.
    void autoNoticeMontylyUserExpireAfterDelay(Duration delay);

    static constexpr int kMonthlyHintAlertTag = 10001;
    // The trial days of a membership bought here show this long after its notice.
    static constexpr Duration kProbationDelay{1000};
    static constexpr int kMonthlyExpiryAlertTag = 10002;

    void buyChaptersWithResult(PLVBuyResult result, const QString& bookId, const QStringList& chapterIds) override;
    void rechargeResult(PLVRechargeResult result) override;
    // The partner's recharge panel has closed: the chapter opens again, which shows what the new balance buys.
    void miguRechargeResult(bool finished, int rechargeType) override;
    // The monthly hint's buttons: the trial days come first, then the go-to button opens the monthly area.
    void monthlyAlertClickedButtonAtIndex(int tag, int index) override;

private:
    // Another user logged in, or the user logged out, while a book is open: the chapter opens again as the new user
    // may read it.
    void responseLoginLogoutUserDidChange();
    void reloadForNewUser();

    bool setPurchaseInfo(const ChapterItemPtr& chapter);
    void markBought(const QStringList& chapterIds);
    void doWifiAutoDownloadByChapterIds(const QStringList& chapterIds);
    // Shows the reading chapter again, in full once it is bought.
    void reload();
    // The same after the buy panel's outcome, which then counts as a page change after a purchase.
    void reloadAfterPurchase();
    void updateBook();
    // The chapter turned out free, or covered by a membership: it shows in full, shown again unless `reloading` is off.
    void showFree(bool reloading = true);
    void doNoticeMontylyUserExpireAfterDelay(Duration delay, bool cannotAutoBuy);
    // `offered`: the offer named the book as one of the membership; `included`: the server's reply to the purchase
    // says so; `paidAtStore`: paid with money at the store, where the trial days are the news.
    void monthlyBought(const MonthlyItemPtr& item, bool offered, bool included, bool paidAtStore);

    // Which purchase was open when the user changed, to be opened again for the new user.
    PageCreateOption purchaseInProgress() const;
    // False when the chapter could not be shown.
    bool reloadResuming(PageCreateOption options);

    NVKRootViewController& m_root;
    QPointer<PLVPurchaseManager> m_purchaseManager;
    QPointer<PLVMonthlyPurchaseFlow> m_monthlyFlow;
    Timer m_expiryNotice;
    // The trial days of the membership that the monthly hint tells of.
    qint64 m_monthlyProbationTime = 0;
    // Whose book is open, so that the same user's login again changes nothing.
    QString m_readerUserId;
    PageCreateOption m_purchaseAtUserChange = PageCreateOption::None;
};

} // namespace pelio
