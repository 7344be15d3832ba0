/*
 * Fills the app's ports with the objects that answer behind them. The classes in the unnamed
 * namespace are thin adapters that turn an interface call into a call on a manager or the pushing
 * of a page. They hold no state: the navigation controller, shelf or manager is looked up anew at
 * each call, and may be absent. Where a caller waits for a page to be left, the ways of leaving
 * share one pending callback, and the first to come takes it. connectPorts hands over these
 * adapters together with the shared managers that implement a port themselves.
 */
#include "App/Wiring.h"

#include "App/Commands/PLVCommandManager.h"
#include "App/Root/PLVRootViewController.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Utilities/Notifier.h"
#include "Content/ContentWiring.h"
#include "Handlers/BeanCouponsDeliverManager/PLVBeanCouponsDeliverManager.h"
#include "Handlers/BookMark/PLVBookMarkSyncManager.h"
#include "Handlers/OperationManager/OperationNoticeLink.h"
#include "Handlers/OperationManager/OperationPorts.h"
#include "Handlers/OperationManager/PopUpChain.h"
#include "Modules/Account/AccountLoginPresenter.h"
#include "Modules/AudioBook/ListeningMode.h"
#include "Modules/AudioBook/ShelfCover.h"
#include "Modules/BookShelfClasses/Notifications/PartnerUpdateCheck.h"
#include "Modules/BookShelfClasses/PLVBookShelfRootViewController.h"
#include "Modules/BookShelfClasses/ShelfSignInTip.h"
#include "Modules/BookStore/Cover/CommentScreens.h"
#include "Modules/BookStore/Prefer/PLVPreferSelectManager.h"
#include "Modules/BookStore/Prefer/PLVPreferSelectViewController.h"
#include "Modules/Comments/CommentPages.h"
#include "Modules/Comments/PLVStoreCommentRequests.h"
#include "Modules/Comments/PLVStoreCommentViewController.h"
#include "Modules/MoreTabClasses/MineTabPorts.h"
#include "Modules/MoreTabClasses/PaidReadingScreens.h"
#include "Modules/Partner/PLVMiguDataManager.h"
#include "Modules/Partner/PartnerConnections.h"
#include "Modules/Payment/PaymentConnections.h"
#include "Modules/Purchase/PLVPurchaseManager.h"
#include "Modules/Purchase/PurchaseConnections.h"
#include "Modules/Purchase/View/PurchasePanelFactory.h"
#include "Modules/Recharge/Pages/RechargePagesConnections.h"
#include "Modules/Recharge/RechargeConnections.h"
#include "Modules/SignIn/Notices/PLVSignInNotices.h"
#include "Modules/SignIn/SignInConnections.h"
#include "Modules/WebPage/PLVPublicBookBasedWebViewController.h"
#include "Platform/Services/Speech.h"
#include "Platform/System/Queues.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/NavigationController.h"
#include "Reader/Catalog/PLVCatalogViewController.h"
#include "Reader/Engine/EngineBookInspector.h"
#include "Reader/Menu/MenuPorts.h"
#include "Shared/Ports/LaterFeatures.h"
#include "Shared/Toast/PLVToastManager.h"

namespace pelio {
namespace {

// The menu and the purchase panels share the reading screen: the menu waits while a flow opens and closes the panels
// when it opens itself.
class ReaderMenuPurchases : public MenuPurchases {
    // Without a purchase manager there is no flow to wait for, so the answer is yes and the menu
    // may open itself.
    bool canDoAutoShow() override {
        PLVPurchaseManager* manager = readerPurchaseManager();
        return !manager || manager->canDoAutoShow();
    }
    // With no purchase manager there are no panels to close, and the call does nothing.
    void hideAllViews() override {
        if (PLVPurchaseManager* manager = readerPurchaseManager())
            manager->hideAllViews();
    }
};

// The shelf's refresh and its background fetch ask the partner for the new chapters of its partner books.
class PartnerShelfUpdates : public PartnerUpdateCheck {
    void checkMiguBooksUpdate(const BookList& books, std::function<void(const BookPtr&, int)> answer) override {
        PLVMiguDataManager::sharedInstace().checkMiguBooksUpdate(books, std::move(answer));
    }
    void cancelMiguBooksUpdate() override { PLVMiguDataManager::sharedInstace().cancelMiguBooksUpdate(); }
    // Differs from checkMiguBooksUpdate in two ways: it asks only when a check is due, and it
    // names only the books that have something new. An empty shelf returns first, so it does not
    // use up the check that is due.
    void checkShelfBooksWhenDue(const BookList& books, std::function<void(const BookPtr&)> answer) override {
        if (books.isEmpty() || !PLVMiguDataManager::shouldCheckMiguStatusData())
            return;
        // Recorded before the request goes out, so the check counts as made whatever the partner
        // answers.
        PLVMiguDataManager::updateCheckMiguStatusDataDate();
        PLVMiguDataManager::sharedInstace().checkMiguBooksUpdate(books, [answer](const BookPtr& book, int newChapters) {
            // A book with 3 new chapters is passed on without its count, one with 0 is dropped.
            // The answer may be empty.
            if (newChapters > 0 && answer)
                answer(book);
        });
    }
};

class ToastNotifier : public Notifier {
    // The mark is cast by number, not matched by name, so Mark and PLVToastMark must keep the same
    // values in the same order.
    void showToast(const QString& text, Mark mark) override {
        PLVToastManager::showNoticeToastWithMsg(text, static_cast<PLVToastMark>(mark));
    }
};

// An operation's web page; leaving it lets the pop-ups that wait behind it go on.
class OperationWebPages : public OperationPages {
    // The caller waits for didLeave, so it is also called when there is no navigation controller
    // and no page opens. On that path it runs before this method returns and must not be empty.
    void openWebPage(const QString& title, const QString& url, std::function<void()> didLeave) override {
        NavigationController* navigation = port<Navigator>().mainNavViewController();
        if (!navigation)
            return didLeave();
        auto* page = new PLVPublicBookBasedWebViewController(
            title.isEmpty() ? localized("StringBookStoreTitleText") : title, url, {}, WebViewOption::History);
        // Left by its back button, or any other way: the chain goes on exactly once.
        auto pending = std::make_shared<std::function<void()>>(std::move(didLeave));
        // Both handlers below hold a copy of this lambda, but the copies share one function
        // through the pointer. The exchange empties it before the call, so a second leave, even
        // one made from inside the callback, finds nothing to run.
        const auto leave = [pending] {
            if (auto left = std::exchange(*pending, {}))
                left();
        };
        page->setFinishDimissBlock(leave);
        // This signal comes while the page is being destroyed, so the handler captures the shared
        // function and nothing of the page. After a leave by the back button it finds the function
        // already taken.
        QObject::connect(page, &QObject::destroyed, processOwner(), [leave] { onMain(processOwner(), leave); });
        navigation->pushViewController(page);
    }
};

// The genres chosen again from the settings.
class SettingsPreferencePage : public PreferencePage {
    // The page is created only once there is a controller to take it; otherwise the call does
    // nothing.
    void showPreferSelect() override {
        if (NavigationController* navigation = port<Navigator>().mainNavViewController())
            navigation->pushViewController(
                new PLVPreferSelectViewController(PLVPreferSelectViewController::Type::Settings));
    }
};

// A book's comments, and those the reader has written.
class CommentPages : public CommentScreens, public MyCommentsPage {
    void showCommentList(const QString& address, const QJsonObject& book) override {
        if (NavigationController* navigation = port<Navigator>().mainNavViewController())
            navigation->pushViewController(new PLVCommentListViewController(address, book));
    }
    void showCommentThread(const QJsonObject& request) override {
        openCommentThread(port<Navigator>().mainNavViewController(), request);
    }
    // The completion hears of a sent review, or else of the editor closing without one.
    void showCommentEditor(const QJsonObject& book, std::function<void(ReviewOutcome)> completion) override {
        // With nowhere to show the editor, the completion hears NotSent at once, so it must not be
        // empty.
        NavigationController* navigation = port<Navigator>().mainNavViewController();
        if (!navigation)
            return completion(ReviewOutcome::NotSent);
        // Sending and closing both report through this one function. Whichever comes first decides
        // the outcome, and the other finds it empty.
        auto pending = std::make_shared<std::function<void(ReviewOutcome)>>(std::move(completion));
        const auto finish = [pending](ReviewOutcome outcome) {
            if (auto completion = std::exchange(*pending, {}))
                completion(outcome);
        };
        auto* editor = new PLVStoreCommentViewController(book);
        // A sent review has two outcomes: one that isPublishedReview accepts is Published, any
        // other waits for checking.
        editor->setSendfinishBlock([finish](const QJsonObject& info, const QString&, const QString&) {
            finish(isPublishedReview(info) ? ReviewOutcome::Published : ReviewOutcome::WaitsForChecking);
        });
        // Closing alone does not prove that nothing was sent, hence the delay. If the editor is
        // destroyed at 0 s and the sent review reports at 0.4 s, Published wins, and the NotSent
        // at 1 s finds the function gone. Without a sent review, NotSent is delivered at 1 s.
        QObject::connect(editor, &QObject::destroyed, processOwner(), [finish] {
            // A sent review's finish runs a moment after the pop.
            after(1s, processOwner(), [finish] { finish(ReviewOutcome::NotSent); });
        });
        navigation->pushViewController(editor);
    }
    void showMyComments() override {
        if (NavigationController* navigation = port<Navigator>().mainNavViewController())
            navigation->pushViewController(new PLVMyCommentsViewController);
    }
};

// One object stands behind both ports, since CommentPages implements both interfaces. It is
// therefore created here and not through connectNew, which would make an object for each port.
void connectComments() {
    auto* pages = new CommentPages;
    connectPort<CommentScreens>(pages);
    connectPort<MyCommentsPage>(pages);
}

// The pop-up chain ends with the coupon notice.
class CouponChainEnd : public CouponChainLink {
    // The CouponDelivery port is looked up when the notice arrives, not when this link is made.
    // That is why connectPorts can connect the link before the delivery itself.
    void notifyCheckModelBegin(bool ready) override { port<CouponDelivery>().notifyCheckModelBegin(ready); }
};

// For implementations that have no other owner.
template <class Interface, class Implementation>
void connectNew() {
    // The implementation is made without arguments, and nothing here deletes it: it is meant to
    // serve as long as the process runs.
    connectPort<Interface>(new Implementation);
}

// A local book's artwork while it is listened to: its cover as the shelf drew it.
class RootShelfCover : public ShelfCover {
    // Gives a null image while there is no shelf controller, so a caller has to be ready for a
    // book without artwork.
    QImage coverImage(const QString& bookId) const override {
        const PLVBookShelfRootViewController* shelf =
            PLVRootViewController::sharedInstance().bookShelfRootViewController();
        return shelf ? shelf->coverImageOf(bookId) : QImage();
    }
};

// The menu, the reader and whoever asks for the listening state get the same ListeningMode object
// through three ports, so they cannot disagree about whether a book is being listened to.
void connectListening() {
    connectNew<ShelfCover, RootShelfCover>();
    ListeningMode& listening = ListeningMode::sharedInstance();
    connectPort<MenuAudioBook>(&listening);
    connectPort<ListeningState>(&listening);
    connectPort<ReaderListening>(&listening);
    Speech::setCompanionDownloadAddress(appConfig("audioBookVoiceDownload"));
}

} // namespace

// Asking for a shared instance may create it on the spot, so the place of a line decides which
// ports a constructor can already find. Keep that in mind when moving lines. Adapters are less
// sensitive, because they look up their ports only when called.
void connectPorts() {
    connectNew<Notifier, ToastNotifier>();
    connectNew<BookFileInspector, EngineBookInspector>();
    connectContent();
    connectNew<CatalogScreens, CatalogPages>();
    connectPort<ShelfSynchronizer>(&PLVBookMarkSyncManager::sharedInstance());
    connectPort<ReadingPreferences>(&PLVPreferSelectManager::sharedInstance());
    connectNew<PreferencePage, SettingsPreferencePage>();
    connectNew<LoginPresenter, AccountLoginPresenter>();

    // The adapters that push pages reach the navigation controller through this port. They can be
    // connected before or after it, but must not be called until it is in place.
    connectPort<Navigator>(&PLVRootViewController::sharedInstance());
    connectPort<AppLinkRouter>(&PLVCommandManager::sharedInstance());
    connectPort<OperationNoticePopUp>(&OperationNoticeLink::sharedInstance());
    connectNew<CouponChainLink, CouponChainEnd>();
    // Made now, so that it hears the end of the launch overlay.
    connectPort<CouponDelivery>(&PLVBeanCouponsDeliverManager::sharedInstance());
    // Used by operations to show a web page; it needs the Navigator port at the time a page opens.
    connectNew<OperationPages, OperationWebPages>();
    connectPayment();
    connectPurchase();
    connectRecharge();
    connectRechargePages();
    // Looks up the reader's purchase manager at each call, so it can be connected before a reading
    // screen exists.
    connectNew<MenuPurchases, ReaderMenuPurchases>();
    connectPaidReadingPages();
    connectNew<PurchasePanelMaker, PurchasePanelFactory>();
    connectNew<PurchaseCouponPanels, CouponPanelFactory>();
    connectListening();
    connectComments();
    connectPartner();
    connectNew<PartnerUpdateCheck, PartnerShelfUpdates>();
    connectSignIn();
    // The guide and red dots of the daily sign-in, on the shelf.
    connectPort<SignInNotices>(&PLVSignInNotices::sharedInstance());
    // Like the notices above, the tips come from a shared instance that implements the port
    // itself, so no adapter is needed.
    connectPort<SignInShelfTips>(&ShelfSignInTip::sharedInstance());
}

} // namespace pelio
