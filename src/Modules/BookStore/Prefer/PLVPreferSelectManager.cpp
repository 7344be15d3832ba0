/*
 * Handles the genres a reader has chosen: it stores the choice on disk by user, uploads it, and
 * puts gift books on the shelf, either from the server or from the preset ones. A stored choice is
 * removed only after an upload succeeds, so a failed one is tried again when the user data next
 * changes. Uploading and fetching books are separate requests that may finish in either order.
 * They share m_isNewUser, which the upload's reply can change and the book reply reads.
 */
#include "Modules/BookStore/Prefer/PLVPreferSelectManager.h"

#include "Modules/BookStore/Prefer/PLVPreferSelectViewController.h"

#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/User/PLVUserModel.h"
#include "CommonLibs/User/UserNotifications.h"
#include "Platform/System/PropertyList.h"

namespace pelio {
namespace {

// A book list of exactly this length is cut to fit the number of genres; the same number is the
// most genres that get any books from it.
constexpr qsizetype kFullPickCount = 8;
constexpr qsizetype kFewestPicks = 6;

QString currentUserId() {
    return PLVUserManager::sharedInstance().userId();
}

QString cachePath() {
    return PLVFileManager::sharedInstance().getPreferSelectedPath();
}

void reportUpload(bool succeeded) {
    if (succeeded)
        reportClickThenEvent(19009, Stat::Click_PreferSelect_Setting_Success, Stat::PageView_PreferSelect);
    else
        reportClickThenEvent(19010, Stat::Click_PreferSelect_Setting_Failure, Stat::PageView_PreferSelect);
}

} // namespace

PLVPreferInfoRequest::PLVPreferInfoRequest(std::optional<QString> cids, QString userId)
    : PLVCustomRequest(PLVRequestBusinessType::Account), m_cids(std::move(cids)), m_userId(std::move(userId)) {}

RequestParams PLVPreferInfoRequest::requestArgument() const {
    const auto& settings = PLVAppSettings::sharedInstance();
    // An empty user ID stands for the current user. Uploads pass the ID outright, since a stored
    // choice may belong to someone else.
    RequestParams params{
        {"user_id", m_userId.isEmpty() ? currentUserId() : m_userId},
        {"timestamp", timeStampStr()},
        {"imei", settings.DeviceID()},
        {"sn", settings.simulatedSN()},
    };
    // Only these values are signed, not imei or sn. Prepending classIdStr keeps the names in
    // alphabetical order, and without a choice the field is left out of both the request and the
    // signature.
    QStringList signedNames{"timestamp", "user_id"};
    if (m_cids) {
        params["classIdStr"] = *m_cids;
        signedNames.prepend("classIdStr");
    }
    params["sign"] = requestSignParamOnlyValue(params, signedNames, appConfig("signPreferUpload"));
    return params;
}

PLVPreBookRequest::PLVPreBookRequest(QString cids)
    : PLVCustomRequest(PLVRequestBusinessType::Book), m_selectIds(std::move(cids)) {}

RequestParams PLVPreBookRequest::requestArgument() const {
    RequestParams params{{"cid", m_selectIds}, {"timestamp", timeStampStr()}, {"resEncryptType", "1"}};
    // Computed after the other parameters are in place, since it is made from their values.
    params["sign"] =
        requestSignParamOnlyValue(params, {"cid", "resEncryptType", "timestamp"}, appConfig("signShelfUpdate"));
    return params;
}

PLVPreferSelectManager& PLVPreferSelectManager::sharedInstance() {
    // The manager is never deleted, so its destructor does not run at exit.
    static auto* manager = new PLVPreferSelectManager;
    return *manager;
}

// A choice made before activation goes out once the device has a user of its own.
PLVPreferSelectManager::PLVPreferSelectManager() {
    kUserDidChangedWithDataUpdated.observe(this, [this] { checkCachePreferSelect(); });
}

void PLVPreferSelectManager::checkIsNewUserToShowPrefer(std::function<void(bool)> completion) {
    // Passes on true whatever value the activation hands back. Whether the reader is new is a
    // separate question, answered by isShowPreferVC.
    PLVUserManager::sharedInstance().activateUserWithCompletion(this, [completion](bool) {
        if (completion)
            completion(true);
    });
}

bool PLVPreferSelectManager::isShowPreferVC() const {
    // Asking also refreshes m_isNewUser from the settings, replacing what an earlier upload reply
    // may have put there.
    m_isNewUser = PLVAppSettings::sharedInstance().isNewUser();
    return m_isNewUser;
}

void PLVPreferSelectManager::showPreferSelect(View& window, std::function<void(bool)> completion) {
    auto* page = new PLVPreferSelectViewController(PLVPreferSelectViewController::Type::NewUser);
    // The window receives only the page's view, so the page itself is parented to the manager.
    page->setParent(this);
    page->completedfunc = std::move(completion);
    window.addSubview(page->view());
}

void PLVPreferSelectManager::preferVCSelectedCidsOk(const QString& cids, bool isDownBooks, bool isUploadCids,
                                                    Completion completion) {
    // Stored before any request, so the choice survives a failed upload or an early exit and
    // checkCachePreferSelect can send it later.
    cachePreferSelectCids(cids);
    // Read once and captured, so the reply clears the entry of the user who made the choice, even
    // if another has become current meanwhile.
    const QString userId = currentUserId();
    // There is no user to upload for yet. The choice stays stored, the preset books fill in, and
    // the completion gets false.
    if (userId == kDefaultUserId) {
        addLocalPresentBook();
        if (completion)
            completion(false);
        return;
    }

    // When there is an upload, its reply alone calls the completion; the book reply below calls it
    // only when there is none. That keeps it from being called twice.
    if (isUploadCids) {
        uploadPreferSelectedCids(cids, userId, [this, userId, cids, completion](bool succeeded) {
            if (succeeded)
                removeCacheCids(userId, cids);
            reportUpload(succeeded);
            if (completion)
                completion(succeeded);
        });
    }
    if (!isDownBooks)
        return;
    // The upload runs alongside; when its reply comes first, its word on whether the reader is new counts here.
    addRemotePresentBookWithCids(cids, [this, cids, isUploadCids, completion](bool ok, QJsonArray books) {
        auto& shelf = PLVBookMarkDataManager::sharedInstance();
        // A successful reply without books is treated like a failure, and a new reader gets the
        // preset books instead.
        if (ok && !books.isEmpty()) {
            // The shelf is checked when the reply arrives, not when the request leaves, so books
            // added in the meantime keep the gifts off.
            if (m_isNewUser && isShelfEmptyBook()) {
                shelf.addRemotePresentBooks(handlePresentBookWithCids(cids, books));
                if (!isUploadCids && completion)
                    completion(true);
            }
        } else if (m_isNewUser) {
            shelf.addPresetBooksForUser(currentUserId());
            if (!isUploadCids && completion)
                completion(false);
        }
        kShelfBooksRefresh.post();
    });
}

void PLVPreferSelectManager::uploadPreferSelectedCids(const QString& cids, const QString& userId,
                                                      Completion completion) {
    auto request = std::make_shared<PLVPreferInfoRequest>(cids, userId);
    request->startWithCompletionBlockWithSuccess(
        this,
        [this, completion](PLVBaseRequest& done) {
            const QJsonObject reply = done.responseJSONObject().value_or(QJsonObject());
            const QJsonValue status = reply.value("status");
            // The status must be the string "200"; a number, or a reply that could not be read,
            // counts as failure.
            if (!status.isString() || status.toString() != "200" || !reply.value("data").isObject())
                return completion(false);
            const QJsonObject data = reply.value("data").toObject();
            // Going through a variant accepts both 1 and "1"; a missing value means not new. It is
            // set before the completion runs, so the completion already sees it.
            m_isNewUser = data.value("isNewUser").toVariant().toString() == "1";
            // Success also needs a classList with something in it, not just a good status.
            completion(!data.value("classList").toArray().isEmpty());
        },
        [completion](PLVBaseRequest&) { completion(false); });
}

void PLVPreferSelectManager::addRemotePresentBookWithCids(const QString& cids,
                                                          std::function<void(bool, QJsonArray)> completion) {
    auto request = std::make_shared<PLVPreBookRequest>(cids);
    request->startWithCompletionBlockWithSuccess(
        this,
        [completion](PLVBaseRequest& done) {
            const QJsonObject reply = done.responseBusinessObject().value_or(QJsonObject());
            const QJsonValue state = reply.value("state");
            if (!state.isString() || state.toString() != "200" || !reply.value("data").isObject())
                return completion(false, {});
            // A missing bookList still reports true, with an empty array; the caller has to check
            // for that.
            completion(true, reply.value("data").toObject().value("bookList").toArray());
        },
        [completion](PLVBaseRequest&) { completion(false, {}); });
}

QJsonArray PLVPreferSelectManager::handlePresentBookWithCids(const QString& cids, const QJsonArray& bookList) {
    // Lists of any other length are passed on whole.
    if (bookList.size() != kFullPickCount)
        return bookList;
    // With eight books, "3,7" names two genres and keeps the first six books, seven genres keep
    // seven, and nine keep none. The check on the upper limit also keeps the loop within the list.
    const qsizetype genres = cids.split(',').size();
    if (genres > kFullPickCount)
        return {};
    QJsonArray picks;
    for (qsizetype i = 0; i < std::max(genres, kFewestPicks); ++i)
        picks.append(bookList.at(i));
    return picks;
}

void PLVPreferSelectManager::addLocalPresentBook() {
    PLVBookMarkDataManager::sharedInstance().addPresetBooksForUser(currentUserId());
    kShelfBooksRefresh.post();
}

bool PLVPreferSelectManager::isShelfEmptyBook() const {
    return PLVBookMarkDataManager::sharedInstance().userBooks().isEmpty();
}

QVariantMap PLVPreferSelectManager::cache() const {
    // Content that is not a map comes back as an empty one, so callers need no check of their own.
    return PropertyList::readOrSetAside(cachePath()).toMap();
}

void PLVPreferSelectManager::cachePreferSelectCids(const QString& cids) {
    // An empty choice is ignored and leaves an earlier one in place.
    if (cids.isEmpty())
        return;
    // The whole map is read, changed and written back, which keeps other users' choices. Each user
    // has one entry, and a newer choice replaces it.
    QVariantMap choices = cache();
    choices.insert(currentUserId(), cids);
    PropertyList::write(cachePath(), choices);
}

void PLVPreferSelectManager::removeCacheCids(const QString& userId, const QString& cids) {
    QVariantMap choices = cache();
    // The entry goes only if it still holds what was sent: if "3,7" is on its way and the reader
    // then picks "4", the reply for "3,7" must not drop "4". The file is written only if an entry
    // was really removed.
    if (choices.value(userId).toString() == cids && choices.remove(userId) > 0)
        PropertyList::write(cachePath(), choices);
}

// A choice made before activation is sent under the device's own user, never under an account that has logged in.
void PLVPreferSelectManager::checkCachePreferSelect() {
    // The loop walks this copy, so completions that rewrite the file do not disturb it.
    const QVariantMap choices = cache();
    if (!PLVNetWorkManager::isReachable() || choices.isEmpty())
        return;
    const bool isLogin = PLVUserManager::sharedInstance().isLogin();
    for (auto choice = choices.begin(); choice != choices.end(); ++choice) {
        const QString storedUnder = choice.key();
        // A choice stored under the default user goes out as the current user if nobody is logged
        // in. With a login it keeps the default ID, is skipped below, and stays on disk.
        const QString userId = storedUnder == kDefaultUserId && !isLogin ? currentUserId() : storedUnder;
        if (userId == kDefaultUserId)
            continue;
        const QString cids = choice.value().toString();
        // Removal goes by the key the choice was stored under, which may differ from the ID it was
        // sent with.
        uploadPreferSelectedCids(cids, userId, [this, storedUnder, cids](bool succeeded) {
            if (succeeded)
                removeCacheCids(storedUnder, cids);
            reportUpload(succeeded);
        });
    }
}

} // namespace pelio
