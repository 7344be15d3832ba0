#pragma once

#include "Content/ReaderData/EKODataManagerDelegate.h"
#include "Content/ReaderData/ReaderRecords.h"
#include "Modules/Purchase/PLVMonthlyModel.h"
#include "Modules/Purchase/PLVPurchaseManager.h"
#include "Modules/WebPage/Books/PurchasePorts.h"
#include "Platform/System/Clock.h"
#include "Reader/Core/PageTarget.h"
#include "Reader/Pages/NVKPurchaseView.h"

#include <QObject>
#include <QPointer>

namespace pelio {

class EKOReadPageNormalViewController;
class EKOReadPageViewControllerDataSource;

// The purchase side of a page whose chapter must still be bought: the purchase view over the lower half of the faded
// preview, buying as the pages turn for a book with auto-buy on, the suggestion to buy in batches once the allowance
// of automatic purchases is used up, and the batch offer. Every purchase with a panel is handed to the owner of the
// page's data source.
class PagePurchase : public QObject, private EKONVKPurchaseViewDelegate {
public:
    // The automatic purchases after which the reader is asked whether to buy in batches.
    static constexpr qint64 kAutoBuyAllowance = 20;

    PagePurchase(EKOReadPageNormalViewController& page, EKOReadPageViewControllerDataSource* dataSource,
                 std::function<void()> createPageAgain);

    // After every page picture: shows or hides the view, and buys at once when auto-buy is on.
    void autoShowPurchaseView();
    void hidePurchaseView();
    // A chapter shown again while a purchase was open (after a change of user or a partner recharge) opens that
    // purchase again once the page is on screen. Call after autoShowPurchaseView.
    void resumePurchase(PageCreateOption options);
    // Runs the step that a purchase left for when the page is on screen: the membership, the batch suggestion or the
    // panel.
    void autoCallBatchBuyAlertOrPurchaseView(bool force);
    // After the book and its catalogue were fetched again: a preview whose chapter need not be bought any more opens
    // in full; otherwise the membership button learns whether the membership still takes the book in.
    void checkChargedStatusAfterUpdate();
    // Shows the page's chapter in full. False without a chapter.
    bool reloadChapterShouldNotCharge();
    void onThemeChange();
    // Forgets the batch and membership offers still being fetched: their answers no longer count.
    void clearIsUpdaingStatus();
    // The toasts for what a refresh of the book found: a book now free for a while, or a change in what the
    // membership takes in. Gives the notices that it has shown.
    static BookNotices noticeAfterUpdateBookAndChapterData(BookNotices due);

    NVKPurchaseView* purchaseView() const { return m_purchaseView; }
    bool isAutoBuying() const { return m_isAutoBuying; }

private:
    enum class BatchWait { PassOn = 0, BatchButton = 1, Suggestion = 2 };

    void purchaseButtonClick() override;
    void batchPurchaseButtonClick() override;
    void monthlyButtonClick() override;

    bool bookIsAutoBuy() const;
    bool isOwnBook() const;
    bool isInPreview() const;
    bool isHeldBack() const;
    bool isVisible() const;
    void tryAutoBuyWithCompletion(std::function<void(bool bought)> completion);
    void autoBuyThenFetchOffer();
    // A partner chapter is ordered through the partner's link when the book buys by itself.
    void partnerAutoBuy();
    void handleAutoBuyResult(PLVBuyResult result, const std::shared_ptr<std::function<void(bool)>>& completion);
    void setAutoBuyingTexts(bool autoBuying);
    void showBatchSuggestion();
    void updateBatchPurchaseInfo();
    void showBatchInfoAlertWithErrorCode(OfferResult code);
    void callDelegatePurchaseWithItemIndex(qint64 index);
    // The membership's offer for the book, with the spinner beside the page's membership button while it comes; then
    // the membership's panels.
    void updateMonthlyPurchaseInfo();
    void callDelegateMonthlyPurchase();

    EKOReadPageNormalViewController& m_page;
    QPointer<EKOReadPageViewControllerDataSource> m_dataSource;
    std::function<void()> m_createPageAgain;
    NVKPurchaseView* m_purchaseView = nullptr;
    BatchBuyPtr m_batchBuyModel;
    MonthlyPtr m_monthlyModel;
    bool m_isUpdatingMonthly = false;
    quint64 m_monthlyRequest = 0;
    BatchWait m_updateBatchStatus = BatchWait::PassOn;
    // Requests whose replies still count; a render result abandons them.
    quint64 m_batchRequest = 0;
    bool m_isUpdatingBatch = false;
    bool m_isAutoBuying = false;
    // Partner chapters ordered by themselves on this page.
    QList<qint64> m_partnerAutoBuyTried;
    // Steps left for the page to be on screen.
    bool m_pendingMonthly = false;
    bool m_pendingPanel = false;
    bool m_pendingSuggestion = false;
    Timer m_offerDelay;
};

} // namespace pelio
