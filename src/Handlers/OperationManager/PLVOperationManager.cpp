/*
 * Turns the server's operations reply, or its copy on disk, into the current bar notices, banners
 * and pop notices, and runs the pop notice step of the pop-up chain. Data goes from
 * updateOperation through handleOperationWithDict, which sorts the records, fills in the pop
 * counts and posts the result last. The pop side starts at checkStateIsOk, picks a notice by tab
 * and remaining count, and shows it. The next link of the chain runs only when a step reaches
 * finishPopNotice; the sign-in guide and app-link paths do not call it.
 */
#include "Handlers/OperationManager/PLVOperationManager.h"

#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Utilities/Json.h"
#include "CommonLibs/Utilities/Text.h"
#include "Handlers/OperationManager/OperationPorts.h"
#include "Handlers/OperationManager/PLVOperationRequest.h"
#include "Platform/System/Log.h"
#include "Platform/System/PropertyList.h"
#include "Platform/System/Queues.h"
#include "Platform/System/Resources.h"
#include "Shared/AppLinks.h"
#include "Shared/Navigator.h"
#include "Shared/Ports/SignInNotices.h"

#include <QFile>
#include <QJsonDocument>
#include <QUrl>

namespace pelio {
namespace {

constexpr const char* kTag = "Handlers/OperationManager/PLVOperationManager";
constexpr QLatin1StringView kBookCoverLinkHead{"vadavizudid://internal?module=bookstore&action=openbookcover&params="};
constexpr QLatin1StringView kBookCoverLinkTail{"&minver=2.5.0.0"};

// What may stay as it is in a link's query, less the characters that would end a value or add a key there.
constexpr const char* kQueryKeeps = "!$'()*,/:;?@";

// The switch has no default, so compilers that check enum switches can point at a tab added later.
// Until it gets its own case, such a tab counts as the shelf.
OperationPosition positionOf(RootTab tab) {
    switch (tab) {
    case RootTab::BookStore:
        return OperationPosition::BookStore;
    case RootTab::Mine:
        return OperationPosition::Mine;
    case RootTab::BookShelf:
        break;
    }
    return OperationPosition::BookShelf;
}

} // namespace

// Made on the first call and not deleted, so the callbacks below that capture this do not outlive
// the object, even while the program shuts down.
PLVOperationManager& PLVOperationManager::sharedInstance() {
    static auto* manager = new PLVOperationManager;
    return *manager;
}

void PLVOperationManager::updateOperation() {
    auto request = std::make_shared<PLVOperationRequest>();
    request->startWithCompletionBlockWithSuccess(
        this,
        [this](PLVBaseRequest& done) {
            Log::debug(kTag, "PLVOperationRequest.startWithCompletionBlockWithSuccess");
            const std::optional<QJsonObject> data = done.responseBusinessObject();
            // A reply without its business object is handled like a failed request: the stored
            // operations are published instead.
            if (!data)
                return publishFromCache();
            m_operationsDict = data;
            // A value that a property list cannot hold leaves the previous cache as it was.
            PropertyList::write(PLVFileManager::sharedInstance().getAppOperationsListFile(), data->toVariantMap());
            handleOperationWithDict(*m_operationsDict);
        },
        [this](PLVBaseRequest&) {
            Log::error(kTag, "PLVOperationRequest.startWithCompletionBlockWithSuccess failure");
            publishFromCache();
        });
}

// A cache that is there but cannot be read leaves no data at all; a missing one leaves what was held.
std::optional<QJsonObject> PLVOperationManager::loadLocalOperation() {
    const QString path = PLVFileManager::sharedInstance().getAppOperationsListFile();
    if (!QFile::exists(path)) {
        Log::debug(kTag, "加载本地运营位信息失败");
        return std::nullopt;
    }
    const QVariant stored = PropertyList::read(path);
    m_operationsDict.reset();
    if (stored.typeId() == QMetaType::QVariantMap)
        m_operationsDict = QJsonObject::fromVariantMap(stored.toMap());
    return m_operationsDict;
}

// Uses the same handling as a fresh reply but does not write the file again. Listeners cannot tell
// the two apart by the notification.
void PLVOperationManager::publishFromCache() {
    if (const std::optional<QJsonObject> cached = loadLocalOperation())
        handleOperationWithDict(*cached);
}

// The order matters: sorting fills m_popNotices, from which the counts are then built, and the
// success notification goes out last so that its listeners find positions, model and counts in
// place.
void PLVOperationManager::handleOperationWithDict(const QJsonObject& dict) {
    std::optional<PLVOperationModel> model = PLVOperationModel::fromJson(dict);
    if (!model)
        return kUpdateOperationFailureNotification.post();
    handleOperationModel(*model);
    m_operationModel = std::move(model);
    if (!m_popNotices.isEmpty())
        handPopNoticeTimes(m_popNotices);
    kUpdateOperationSuccessNotification.post();
}

// Records are taken in reply order, and a later valid one replaces an earlier one in the same
// position: of two valid "1_1" banners the second stays. Invalid records are passed over, so they
// do not clear a position. Validity is judged at this moment; a bar notice or banner already
// placed is not dropped here when its window ends.
void PLVOperationManager::handleOperationModel(const PLVOperationModel& model) {
    for (const PLVBannerModel& banner : model.banners) {
        if (!banner.isValid())
            continue;
        switch (banner.bannerPosition) {
        case BannerPosition::Top:
            m_topBanner = banner;
            break;
        case BannerPosition::Gift:
            m_giftModel = banner;
            break;
        case BannerPosition::Bottom:
            m_bottomBanner = banner;
            break;
        case BannerPosition::None:
            break;
        }
    }
    for (const PLVNoticeModel& notice : model.notices) {
        if (!notice.isValid())
            continue;
        // The position of a pop notice lists tabs, not bars. Without the continue, one meant for
        // the shelf tab, "2", would also fill the shelf bar.
        if (notice.noticeType == NoticeType::Pop) {
            m_popNotices << notice;
            continue;
        }
        if (notice.position.isEmpty())
            continue;
        // One notice may fill both bars.
        if (notice.position.contains(u'5'))
            m_rechargeNotice = notice;
        if (notice.position.contains(u'2'))
            m_normalNotice = notice;
    }
}

QVariantMap PLVOperationManager::loadOpertaionPopNoticeSettingDict() const {
    return PLVAppSettings::sharedInstance().readAppSettingsValueWithKey(kOperationPopNotice).toMap();
}

// A notice keeps the count it was first given, whatever the server sends later.
void PLVOperationManager::handPopNoticeTimes(const QList<PLVNoticeModel>& notices) {
    QVariantMap counts = loadOpertaionPopNoticeSettingDict();
    // Taken before the loop, so it holds only ids stored earlier. With "7" stored as "2", a notice
    // "7" sent with popNum "5" stays at "2". If a new id comes twice in the list, the last popNum
    // wins.
    const QStringList known = counts.keys();
    for (const PLVNoticeModel& notice : notices) {
        if (notice.ID.isEmpty() || notice.popNum.isEmpty() || known.contains(notice.ID))
            continue;
        counts.insert(notice.ID, notice.popNum);
    }
    // The map still holds the counts of notices that are no longer sent, so a notice that comes
    // back goes on from its old count.
    m_popNoticeCounts = counts;
    PLVAppSettings::sharedInstance().saveAppSettingWithKey(kOperationPopNotice, counts);
}

void PLVOperationManager::checkStateIsOk() {
    const RootTab tab = port<Navigator>().currentTabType();
    // While the sign-in guide is due on the shelf, nothing of the chain runs this time.
    if (tab == RootTab::BookShelf && port<SignInNotices>().isSignInGuideDue())
        return;
    // The tab is read now and travels with the queued call, so the notice is chosen for the tab
    // that was open when the chain asked, even if another is open by then.
    const OperationPosition position = positionOf(tab);
    onMain(this, [this, position] { showPopNotice(position); });
}

void PLVOperationManager::finishPopNotice(bool /*shown*/) {
    port<OperationNoticePopUp>().continueChain();
}

// Returns the first match in list order and does not look at m_shownThisRun. Validity is tested
// again because a window may have ended since the notice was sorted in. With A at 3 pops and B at
// 1, both due, A is returned; once A is at 0 the search goes on to B.
std::optional<PLVNoticeModel> PLVOperationManager::popNoticeShouldShowInPosition(OperationPosition position) const {
    for (const PLVNoticeModel& notice : m_popNotices) {
        if (!notice.isValid() || !notice.shouldShowInPistion(position))
            continue;
        // A notice without an id has no count, so it never pops.
        if (!notice.ID.isEmpty() && integerValue(m_popNoticeCounts.value(notice.ID).toString(), 0) > 0)
            return notice;
        Log::debug(kTag, "弹窗次数用完了，不能弹");
    }
    return std::nullopt;
}

void PLVOperationManager::showPopNotice(OperationPosition position) {
    const std::optional<PLVNoticeModel> notice = popNoticeShouldShowInPosition(position);
    if (!notice)
        return finishPopNotice();
    // A notice that has popped in this run and still has pops left is found again by the search.
    // The step then ends here, without trying the notices after it.
    if (m_shownThisRun.contains(notice->ID)) {
        Log::debug(kTag, "本次启动已经弹过了，不能再弹了");
        return finishPopNotice();
    }
    const QString sureText = notice->popTitle.trimmed().isEmpty() ? localized(kDefaultSureText) : notice->popTitle;
    const QString link = notice->jumpUrl;
    // The link is copied into the callback because the local notice is gone once this function
    // returns. When the pop-up is shown, the chain waits for a callback; when it is not, the step
    // hands over at once and no pop is used up.
    const bool shown = port<OperationNoticePopUp>().showNotice(
        *notice, sureText, localized(kCancelText), [this, link] { jumpToURL({}, link); },
        [this] { finishPopNotice(); });
    if (!shown)
        return finishPopNotice();
    countPop(*notice);
}

// Counts are kept as text, so "3" becomes "2" here. The new count goes to the app settings at
// once, while m_shownThisRun lives in memory and starts empty at each launch.
void PLVOperationManager::countPop(const PLVNoticeModel& notice) {
    const qint64 left = integerValue(m_popNoticeCounts.value(notice.ID).toString(), 0);
    if (left <= 0)
        return;
    m_popNoticeCounts.insert(notice.ID, QString::number(left - 1));
    Log::debug(kTag, "弹窗一次,剩余弹窗次数:" + QString::number(left - 1));
    PLVAppSettings::sharedInstance().saveAppSettingWithKey(kOperationPopNotice, m_popNoticeCounts);
    m_shownThisRun.insert(notice.ID);
}

// The scheme tests run on the trimmed link and are case-sensitive, so a scheme in capitals falls
// through to the hand-over at the end. That last line also serves a notice without a link:
// confirming it just moves the chain on.
void PLVOperationManager::jumpToURL(const QString& title, const QString& urlString) {
    const QString link = urlString.trimmed();
    if (link.startsWith(u"http://") || link.startsWith(u"https://")) {
        port<OperationPages>().openWebPage(title, link, [this] { finishPopNotice(); });
        return;
    }
    if (link.startsWith(QString(kAppLinkScheme) + "://")) {
        // The chain ends here for this time.
        port<AppLinkRouter>().handleCommandUrl(link, PLVCommandSource::InsideApp);
        return;
    }
    finishPopNotice();
}

void PLVOperationManager::jump(BannerJumpType jumpType, const QString& jumpUrl) {
    switch (jumpType) {
    case BannerJumpType::Link:
        return jumpToURL({}, jumpUrl);
    case BannerJumpType::BookCover:
        // A blank id gives an empty link and nothing opens. Unlike an unusable link in jumpToURL,
        // this case and the kinds below do not hand over to the chain.
        if (const QString link = bookCoverLink(jumpUrl); !link.isEmpty())
            port<AppLinkRouter>().handleCommandUrl(link, PLVCommandSource::InsideApp);
        return;
    case BannerJumpType::None:
    case BannerJumpType::Kind3:
        return;
    }
}

// The id goes through a JSON writer and is encoded so that it cannot add members to the parameters or keys to the
// link.
QString PLVOperationManager::bookCoverLink(const QString& bookId) {
    const QString id = bookId.trimmed();
    if (id.isEmpty())
        return {};
    const QByteArray json = QJsonDocument(QJsonObject{{"bookid", id}}).toJson(QJsonDocument::Compact);
    // For the id 123 the JSON is {"bookid":"123"} and the encoded value is
    // %7B%22bookid%22:%22123%22%7D; the colon stays because kQueryKeeps lists it. An & or = in an
    // id becomes %26 or %3D, as neither is listed.
    return kBookCoverLinkHead + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(json), kQueryKeeps)) +
           kBookCoverLinkTail;
}

} // namespace pelio
