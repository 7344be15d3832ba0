#pragma once

#include "CommonLibs/Network/RequestTypes.h"
#include "Modules/Purchase/PLVBatchBuyModel.h"
#include "Modules/Purchase/PurchasePanels.h"
#include "Platform/System/Clock.h"
#include "Shared/Ports/LaterFeatures.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace pelio {

class ImageView;
class PLVUtilAlertView;
class ViewController;

// What the monthly hint says of the package that was bought.
struct MonthlyPackage {
    qint64 month = 0;
    // 1 days, 2 beans, 4 coupons given with it; givenAmount below 1 gives nothing.
    qint64 givenType = 0;
    qint64 givenAmount = 0;
};

// How the monthly hint is put together.
enum class MonthlyAlertOption {
    Succeeded = 0x01,      // a membership was bought: say so
    PreferToast = 0x02,    // without a book line, a toast will do; the book line speaks of the reading page
    BookLine = 0x04,       // say how the book stands
    OtherButtons = 0x08,   // one confirming button, or continue and cancel
    MemberDiscount = 0x10, // the book line tells the member's discount
};
Q_DECLARE_FLAGS(MonthlyAlertOptions, MonthlyAlertOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(MonthlyAlertOptions)

// Results of the coordinator's offer requests.
enum class OfferResult { Received = 0, Failed = 1, NoBatchPurchase = 2, NoNetwork = 3, IdentityRefused = 4 };

// Buying chapters, batches and whole books over one screen, the target: remembers what is being bought and the
// reader's choices, holds the offer, stacks the slide-up panels over the target and closes them when the flow ends.
// The purchase itself is the purchase panel's, which reports to the target's PLVBuyViewControllerDelegate; the target
// reacts by calling the coordinator again. Each screen that buys owns one; the class operations need none.
//
// Main thread only. Every reply and delayed step is dropped with the coordinator.
class PLVPurchaseManager : public QObject,
                           public PLVBatchSelectViewControllerDelegate,
                           public PLVBeanCouponSelectViewControllerDelegate {
public:
    enum class Status { Idle = 0, Buying = 1, Monthly = 2 };
    // purchaseType
    static constexpr qint64 kWholeBook = 1;
    static constexpr qint64 kChapter = 3;
    // The new-flow guard, and the wait before the first panel slides in.
    static constexpr Duration kNewFlowGuard = 500ms;
    static constexpr Duration kSlideInDelay = 100ms;

    explicit PLVPurchaseManager(QObject* parent = nullptr);
    ~PLVPurchaseManager() override;

    static PLVPurchaseManager& sharedInstance();

    // --- Server data, without an instance ---

    // app version, device, user and the spending server (or, for a recharge, the payment server and "rechargeType").
    static RequestParams staticPurchaseSharedParams(bool isRecharge);
    // The offer of a chapter. Codes: OfferResult.
    static void staticGetBatchBuyInfoForBook(const QString& bookId, qint64 chapterId, const QObject* owner,
                                             std::function<void(const BatchBuyPtr&, OfferResult)> completion);
    // The reader's coupons for buying the chapter (buyType 3) or the book (1): Received, Failed or NoNetwork.
    static void staticGetMatchTickeInfoForBook(const QString& bookId, qint64 buyType, const QObject* owner,
                                               std::function<void(const BatchBuyPtr&, OfferResult)> completion);
    // Buys a chapter (buyType 3) or the book (1) without a panel, at the member's price for a member. A balance below
    // the price gives NeedRecharge and sends nothing; a login that is needed or refused is asked for first, and the
    // purchase runs again after it; a login that is not completed gives Failed. The completion runs exactly once.
    static void staticAutoPurchaseForBook(const QString& bookId, qint64 chapterId, qint64 buyType, double price,
                                          const QObject* owner, std::function<void(PLVBuyResult)> completion);
    // Nothing when the list could not be fetched.
    static void staticFetchRechargeMethods(const QObject* owner,
                                           std::function<void(const std::optional<RechargeMethods>&)> completion);
    // What every way into recharge records: the recharge page seen, and a chooser shown with or without the outside
    // channels (WeChat Pay, Tolvex).
    static void logRechargePageView();
    static void noteRechargeChannelsShown(bool hasThirdPartyPay);
    // The member's price of the single chapter, on offers with the member discount.
    static void updateSingleChapterModelForMonthly(const BatchBuyPtr& model);

    // --- Configuration ---

    void configureForChapter(qint64 chapterId, const QString& bookId, const QString& chapterName, double price);
    // chapterId is where the purchase of the whole book starts from; 0 from a book page.
    void configureForBook(const QString& bookId, double price, qint64 chapterId);
    // Installs an offer for the configured chapter and chooses a unit. False, and nothing changes, for an offer of
    // another chapter. A null offer keeps the current one.
    bool updateBatchModelForCurrentChapter(const BatchBuyPtr& model, qint64 selectIndex);
    bool updateBatchModelForCurrentChapter(const BatchBuyPtr& model);

    // The screen over which the panels slide. Its delegates (found by a checked cast) hear the panels, unless
    // setDelegateObject names another object.
    void setTargetController(ViewController* target);
    ViewController* targetController() const { return m_target; }
    void setDelegateObject(QObject* delegates);
    void setIsNight(bool night) { m_isNight = night; }
    bool isNight() const { return m_isNight; }
    void updateIsNight(bool night);
    void setNotShowMask(bool notShowMask) { m_notShowMask = notShowMask; }
    void setMiguMode(bool partner) { m_miguMode = partner; }
    bool miguMode() const { return m_miguMode; }
    void setRecoverMiguBuyType(bool recover) { m_recoverMiguBuyType = recover; }

    // --- Queries ---

    qint64 getPurchaseType() const { return m_purchaseType; }
    QString getCurrentBokId() const { return m_bookID; }
    Status getCurrentPurchaseStatus() const { return m_status; }
    qint64 chapterID() const { return m_chapterID; }
    QString chapterName() const { return m_chapterName; }
    double price() const { return m_price; }
    const BatchBuyPtr& batchBuyModel() const { return m_batchBuyModel; }
    qint64 batchBuyIndex() const { return m_batchBuyIndex; }
    qint64 beanCouponId() const { return m_beanCouponId; }
    bool couponRequestStart() const { return m_couponRequestStart; }
    // The cover that the panels show, 78 x 104 points; the owner loads the picture.
    ImageView* getBookCoverImageView();
    // False for a moment after a flow was opened.
    bool canDoAutoShow() const { return !m_isBlockNewAction; }
    bool canDoPurchase() const { return canDoAutoShow(); }
    // The guard of every new flow, the membership's too: false while one has just been opened, else true, and new
    // flows are held off for a moment from now.
    bool autoCheckCanDoNewPurchase();

    // --- Flows ---

    // Opens the batch chooser when the offer has batches and none is chosen yet, else the purchase panel.
    void autoShowBatchSelectOrBuyView();
    // Closes every panel and ends the flow. The panel on screen slides out first.
    void hideAllViews();

    // --- Panels ---

    void showBuyView() { showBuyViewWithRefreshBalanceNotice(false); }
    void showBuyViewWithRefreshBalanceNotice(bool refresh);
    void showBatchSelectView();
    void showCouponSelectView();
    // Back from a recharge: to the channel chooser when the recharge came from there, else to the purchase panel.
    void backToUpperView();
    // Short of beans: to the recharge panel, through the channel chooser when the server offers several channels; for a
    // partner book, to the partner's recharge panel.
    void showRechargeView();
    // The panel on screen, or null.
    PLVSlidePanelBaseViewController* getCurrentViewController() const;
    void configureCurrentViewController();
    // "Recharge to buy" and what: the book, the chapter or the chosen chapters.
    QString titleText() const;

    // The title of the book that a membership is bought from.
    void setBookName(const QString& name) { m_bookName = name; }
    // Tells what a monthly purchase brought and how the book stands. Gives the alert it opened, or null when a toast
    // said it or there was nothing to say. Its buttons are told to the target's PLVMonthlyAlertDelegate (or to the
    // delegate object's), with the tag.
    PLVUtilAlertView* showMonthlyAlert(const std::optional<MonthlyPackage>& package, int tag,
                                       MonthlyAlertOptions options);

    // The panels that exist, for the screen and for tests; null until first shown in a flow.
    PLVBuyPanel* buyViewController() const { return m_buyViewController; }
    PLVBatchSelectPanel* batchSelectViewController() const { return m_batchSelectViewController; }

    // --- Choices ---

    void updateBatchSelectedIndex(qint64 index);
    void updateCouponID(qint64 couponId);

    // --- Server data of the open flow ---

    // Buys what the purchase panel holds, without a tap; after a recharge. Runs exactly once.
    void autoPurchase(std::function<void(PLVBuyResult, const QStringList& chapterIds)> completion);
    // Fetches the offer (or, for the whole book, the coupons) of the open flow again.
    void tryUpdateBatchInfo();

    // --- The choosers' reports ---

    void batchSelectResult(int result, qint64 selectIndex) override;
    void beanCouponSelectResult(int result, qint64 selectId) override;
    void didSelectRechargeChannel(int channel);
    void rechargeMethodSelectionCanceled(bool backToMonthly);

private:
    // The partner's offer for the configured chapter becomes the flow's; false when the partner sent none.
    bool takePartnerOffer();
    BatchBuyPtr singleOffer() const;
    void showPurchaseBaseViewController(PLVSlidePanelBaseViewController* panel, bool byPush);
    // Drops every panel but the one that is on its way out.
    void removeAllSubViewControllers(const PLVSlidePanelBaseViewController* leaving = nullptr);
    bool isVisible(const PLVSlidePanelBaseViewController* panel) const;
    PLVBuyPanel* ensureBuyViewController();
    PLVBatchSelectPanel* ensureBatchSelectViewController();
    PLVSlidePanelTransView* transView();
    void configureBuyViewController();
    void configureBatchSelectViewController();
    void configureCouponViewController();
    void pushRechargePanel(int channel, bool productsOnly);
    void pushMiguRechargePanel();
    // The list of channels has come: the one recharge panel it leaves, or the chooser among several.
    void showRechargeMethods(const RechargeMethods& methods);
    void rechargeMethodsRefused() const;
    void noteStraightToRecharge() const;
    QObject* delegateObject() const;
    void logBuyFlow(const QString& click) const;
    void unavailable() const;

    bool m_miguMode = false;
    bool m_isNight = false;
    bool m_notShowMask = false;
    bool m_recoverMiguBuyType = false;
    bool m_couponRequestStart = false;
    bool m_backToRechargeMethodSelectionView = false;
    bool m_isBlockNewAction = false;
    double m_price = 0;
    QPointer<ViewController> m_target;
    QPointer<QObject> m_delegates;
    Status m_status = Status::Idle;
    QString m_bookID;
    QString m_bookName;
    qint64 m_chapterID = 0;
    QString m_chapterName;
    qint64 m_purchaseType = 0;
    BatchBuyPtr m_batchBuyModel;
    qint64 m_batchBuyIndex = 0;
    qint64 m_beanCouponId = 0;
    // A number for each flow, so that a reply for one that has closed is dropped.
    quint64 m_flow = 0;

    QPointer<PLVBuyPanel> m_buyViewController;
    QPointer<PLVBatchSelectPanel> m_batchSelectViewController;
    QPointer<PLVBeanCouponSelectPanel> m_couponSelectViewController;
    QPointer<PLVSlidePanelBaseViewController> m_rechargeViewController;
    QPointer<PLVSlidePanelBaseViewController> m_rechargeMethodViewController;
    QPointer<PLVSlidePanelTransView> m_prTransView;
    QPointer<ImageView> m_coverImageView;
    Timer m_slideIn;
    Timer m_guardReset;
};

} // namespace pelio
