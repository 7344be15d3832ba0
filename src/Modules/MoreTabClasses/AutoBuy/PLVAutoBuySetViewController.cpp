/*
 * Shows the auto-buy books that PLVReaderSetManager holds, filtered by what this app version
 * offers, or an empty view with a way to the store. The manager is the source of truth:
 * m_dataSource is a filtered copy that feeds the rows, the record request and the choice between
 * table and empty view. Buy records and a switched-off book go to the manager first, and reload
 * then rebuilds the copy and the views from it. A tap in a row arrives at autoBuyCloseAction,
 * which asks for confirmation before closeAutoBuy changes anything.
 */
#include "Modules/MoreTabClasses/AutoBuy/PLVAutoBuySetViewController.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Models/PLVBookModel.h"
#include "CommonLibs/Settings/PLVReaderSetManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/User/UserNotifications.h"
#include "Handlers/BookMark/PLVBookMarkSyncManager.h"
#include "Modules/Account/AccountNotifications.h"
#include "Modules/MoreTabClasses/AutoBuy/PLVBuyrecordListRequest.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/AlertView.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Screen.h"
#include "Shared/Navigator.h"
#include "Shared/Pop/PLVPopSpringButton.h"
#include "Shared/Theme/PLVAppThemeManager.h"
#include "Shared/Theme/PLVGlobalParameterDefine.h"
#include "Shared/Toast/PLVToastManager.h"
#include "Shared/Views/PLVCustomNavbarView.h"

namespace pelio {
namespace {

constexpr int kStateSuccess = 200;
constexpr int kStateLoginInvalid = 304;
constexpr int kCloseButton = 1;

} // namespace

// The table holds this controller as its source and must not call it once it is gone. There is no
// table if the view was never loaded.
PLVAutoBuySetViewController::~PLVAutoBuySetViewController() {
    if (m_mainTable)
        m_mainTable->setSource(nullptr);
}

void PLVAutoBuySetViewController::viewDidLoad() {
    PLVUIViewController::viewDidLoad();
    // Has to come first: the request below gives up on an empty list, and updateEmptyState decides
    // by it.
    loadAutoBuyBooks();

    auto* bar = view()->add<PLVCustomNavbarView>(localized("StringMoreTabAutomaticBuySet"),
                                                 PLVCustomNavbarItem::back([this] { back(); }));
    bar->setBackgroundColor(Qt::white);

    const QRectF below(0, kNavigationBarHeight, screenWidth(), view()->height() - kNavigationBarHeight);
    m_mainTable = view()->add<TableView>(below, TableStyle::Grouped);
    m_mainTable->setName("autoBuy.table");
    m_mainTable->setBackgroundColor(Qt::white);
    m_mainTable->setSeparatorColor(Qt::transparent);
    m_mainTable->setScrollsToTop(false);
    m_mainTable->setSource(this);

    requestBuyRecords();
    // Needs the table, whose frame it copies, and must itself come before updateEmptyState, which
    // touches both views.
    buildNullView();
    updateEmptyState();

    kUserCloseLoginView.observe(this, [this] { back(false); });
    kUserDidLogin.observe(this, [this] {
        // The records are asked for once the shelf of the new login has been brought in, and once per login.
        kSyncBookMarkSuccess.observe(this, [this] {
            // Makes the inner observer fire once; otherwise each later sync would ask for the
            // records again.
            kSyncBookMarkSuccess.stopObserving(this);
            requestBuyRecords();
        });
    });
}

void PLVAutoBuySetViewController::buildNullView() {
    m_nullView = view()->add<View>(m_mainTable->frame());
    m_nullView->setName("autoBuy.empty");
    const double width = m_nullView->width();
    auto* tip = m_nullView->add<Label>(QRectF(0, 160, width, 18), localized("StringMoreTabAutomaticBuySetNullTip"),
                                       appFont(18), themeColor("WifiViewTitleColor"));
    tip->setAlignment(Qt::AlignCenter);
    auto* store = m_nullView->add<PLVPopSpringButton>(QRectF((width - 200) / 2, tip->frame().bottom() + 20, 200, 40));
    store->setName("autoBuy.goStore");
    store->setBackgroundColor(themeColor("AppCommonThemeColor"));
    store->setCornerRadius(6);
    store->setTitle(localized("StringBookShelfGoBookStore"));
    store->setTitleColor(Qt::white);
    store->setFont(appFont(16));
    store->onClick([] { port<Navigator>().GotoBookStore(true); });
}

void PLVAutoBuySetViewController::viewWillAppear(bool animated) {
    PLVUIViewController::viewWillAppear(animated);
    // Each appearance counts as one page view of no length.
    beginPageView(Stat::PageView_AutoBuySetting);
    endPageView(Stat::PageView_AutoBuySetting);
}

void PLVAutoBuySetViewController::loadAutoBuyBooks() {
    const PLVAppInfoManager& info = PLVAppInfoManager::sharedInstance();
    const bool charged = info.isChargedAppVer();
    const bool partner = info.enableMiguBook();
    m_dataSource.clear();
    for (const BookPtr& book : PLVReaderSetManager::sharedInstance().getAutoBuySetArray()) {
        // With both flags on every book passes; with the partner flag alone only Migu books do;
        // with the charged flag alone only those from the Online source; with neither the list
        // stays empty.
        if ((charged && partner) || (partner && book->isMiguBook()) ||
            (charged && book->bookSource == BookSource::Online))
            m_dataSource.append(book);
    }
}

// The list is rebuilt before reloadData because cellForRow reads its books from it.
void PLVAutoBuySetViewController::reload() {
    loadAutoBuyBooks();
    m_mainTable->reloadData();
    updateEmptyState();
}

// Without listed books or in a version that is not charged nothing is sent, and no loading toast
// appears.
void PLVAutoBuySetViewController::requestBuyRecords() {
    if (m_dataSource.isEmpty() || !PLVAppInfoManager::sharedInstance().isChargedAppVer())
        return;
    PLVToastManager::showIndicatorToastWithName("StringToastLoading", view());
    std::make_shared<PLVBuyrecordListRequest>(m_dataSource)->start(this, [this](const Result<QJsonObject>& reply) {
        if (!reply) {
            PLVToastManager::showNotReachableErrorToastInView(view());
            return;
        }
        PLVToastManager::dismissToast();
        const QJsonValue state = reply->value("state");
        if (state.toInt() == kStateSuccess && reply->value("data").isObject()) {
            // The reply is not shown directly: the manager takes it in, and reload then fetches
            // the books from there again.
            PLVReaderSetManager::sharedInstance().analyzeBuyrecordListData(reply->value("data").toObject());
            reload();
        } else if (state.toInt() == kStateLoginInvalid) {
            // Once the login is valid again the whole request starts over, so its opening checks
            // and the book list are read afresh.
            PLVUserManager::sharedInstance().validateFailedLogin(this, [this] { requestBuyRecords(); });
        }
    });
}

// Both views share one frame, so exactly one of them may be visible.
void PLVAutoBuySetViewController::updateEmptyState() {
    m_nullView->setHidden(!m_dataSource.isEmpty());
    m_mainTable->setHidden(m_dataSource.isEmpty());
}

TableViewCell* PLVAutoBuySetViewController::cellForRow(TableView& table, IndexPath path) {
    auto* cell = table.dequeue<PLVAutoBuySetCell>();
    cell->setDelegate(this);
    // A row past the end gives a null book instead of an out-of-range access, and the cell accepts
    // null. Delegate and book are set each time because a dequeued cell may have served another
    // row.
    cell->setBookModel(m_dataSource.value(path.row));
    return cell;
}

// The book must not be null; the cell reports a tap only when it has one. The alert keeps the id
// and not the row, since a record reply can rebuild the list while the question is open. Any
// answer but index 1 leaves the setting alone.
void PLVAutoBuySetViewController::autoBuyCloseAction(const BookPtr& book) {
    auto* alert = new AlertView(localized("StringPurchaseToastColseAutoBuySet"), QString(), localized("StringCancle"),
                                {localized("StringAutoBuySetTurnOff")});
    alert->onClicked(this, [this, bookId = book->bookID](int index) {
        if (index == kCloseButton)
            closeAutoBuy(bookId);
    });
    alert->show();
}

// Runs after the reader has confirmed. The click is counted before the setting is tried, so a
// failed attempt counts too. On failure the list stays as it is and a toast says so; on success
// the list is read again from the manager, with no row removed by hand.
void PLVAutoBuySetViewController::closeAutoBuy(const QString& bookId) {
    reportClick(Stat::Click_AutoBuySetting_Close, Stat::PageView_AutoBuySetting);
    if (!PLVReaderSetManager::sharedInstance().setAutoBuy(bookId, false)) {
        PLVToastManager::showNoticeToastWithName("StringPurchaseToastColseAutoBuySetFalse", PLVToastMark::Error,
                                                 port<Navigator>().rootView());
        return;
    }
    reload();
}

} // namespace pelio
