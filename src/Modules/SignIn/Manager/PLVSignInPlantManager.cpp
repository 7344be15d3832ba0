/*
 * Sends the game's requests, folds page replies into one plant model and answers the month's
 * yes-or-no rules from that model. A page reply updates the model first and reaches the caller
 * second, so a completion can read the rules straight away. A loaded prize list is written to
 * disk, its pictures are fetched beside it, and later page updates receive the list as well. Apart
 * from picking fruit, the requests take a shared pointer to the manager, so it must already be
 * owned by one when they are sent.
 */
#include "Modules/SignIn/Manager/PLVSignInPlantManager.h"

#include "CommonLibs/Utilities/Json.h"
#include "CommonLibs/Utilities/Text.h"
#include "Content/Download/ResumableDownload.h"
#include "Modules/SignIn/Manager/SignInPaths.h"
#include "Modules/SignIn/Models/SignInDates.h"
#include "Platform/System/Log.h"
#include "Platform/System/PropertyList.h"

#include <QDir>
#include <QJsonDocument>
#include <QPointer>
#include <QSet>

namespace pelio {
namespace {

constexpr const char* kTag = "SignIn/PlantManager";
// Upper limit for both re-watering rules below.
constexpr int kMostReWaterings = 5;

// Runs the caller's completion on the main thread, unless the caller has gone.
template <class Value>
std::function<void(const Value&)> forOwner(const QObject* owner, std::function<void(const Value&)> completion) {
    // A QPointer is null both when no owner was given and when the owner has been destroyed.
    // hadOwner tells the two apart: without an owner the completion runs regardless, with one it
    // runs only while the owner lives.
    return [owner = QPointer<const QObject>(owner), hadOwner = owner != nullptr,
            completion = std::move(completion)](const Value& value) {
        if (completion && (!hadOwner || owner))
            completion(value);
    };
}

template <class Request>
void sendForReply(std::shared_ptr<Request> request, std::function<void(const std::optional<QJsonObject>&)> done) {
    // The request is tied to processOwner() and not to the caller, so the reply still updates the
    // model after the caller has gone. Success and failure meet in one callback, with nullopt for
    // failure.
    request->startWithCompletionBlockWithSuccess(
        processOwner(), [done](PLVBaseRequest& answered) { done(answered.responseBusinessObject()); },
        [done](PLVBaseRequest&) { done(std::nullopt); });
}

} // namespace

// The model exists from the start, so m_plant is dereferenced without a null check throughout.
PLVSignInPlantManager::PLVSignInPlantManager() : m_plant(std::make_unique<PLVSignInPlantModel>()) {}

// Does not check the date itself; the rules test hasServerTime() before they call this or
// monthLength().
int PLVSignInPlantManager::today() const {
    return SignInDates::dayOfMonth(m_plant->today);
}

int PLVSignInPlantManager::monthLength() const {
    return SignInDates::monthLength(m_plant->today);
}

bool PLVSignInPlantManager::isMonthEnd() const {
    return hasServerTime() && today() == monthLength();
}

// Only the day number is compared with the length of the server's month, so the date is expected
// to lie in that month.
bool PLVSignInPlantManager::isMonthEnd(const QDateTime& date) const {
    return hasServerTime() && date.isValid() && SignInDates::dayOfMonth(date) == monthLength();
}

// Counts waterDays alone; days watered afterwards are held in repouringDays and do not enter.
bool PLVSignInPlantManager::isAllWater() const {
    return hasServerTime() && m_plant->waterDays == monthLength();
}

bool PLVSignInPlantManager::hasMonthEndPrize() const {
    if (!hasServerTime())
        return false;
    // Before the last day the answer is yes without a look at the calendar. In a month of 30 days,
    // day 29 answers yes, while day 30 does so only if the calendar lists a prize for it.
    if (today() != monthLength())
        return true;
    if (!m_plant->calendarInfo)
        return false;
    for (const CalendarDayPtr& day : m_plant->calendarInfo->days)
        if (day->day == today() && !day->prizeInfos.isEmpty())
            return true;
    return false;
}

bool PLVSignInPlantManager::couldWateringMissForGiftBag() const {
    const PLVSignInPlantModel& plant = *m_plant;
    // The three counters must cover the whole month. With 31 days, 26 watered, 2 re-watered and 3
    // missed add up to 31, and 3 lies within 1 to 5, so the answer is yes; with 6 missed days it
    // is no.
    const bool could = hasServerTime() && plant.loseDays >= 1 && plant.loseDays <= kMostReWaterings &&
                       plant.waterDays + plant.repouringDays + plant.loseDays == monthLength();
    if (could)
        Log::debug(kTag, "补浇5次以内能否获取满签大礼包");
    return could;
}

bool PLVSignInPlantManager::couldWateringMissForGift() const {
    const PLVSignInPlantModel& plant = *m_plant;
    // Re-waterings already used count against the limit: 3 needed days after 2 used make 5 and
    // pass, after 3 used they make 6 and fail. No date is read, so this rule has no server time
    // check.
    const bool could = plant.seedRipeNeedDays >= 1 && plant.seedRipeNeedDays <= kMostReWaterings &&
                       plant.seedRipeNeedDays + plant.repouringDays <= kMostReWaterings;
    if (could)
        Log::debug(kTag, "补浇5次以内能否获取任一礼包");
    return could;
}

bool PLVSignInPlantManager::isShowPickTip() const {
    const PLVSignInPlantModel& plant = *m_plant;
    if (!hasServerTime() || !plant.seedIsRipe || !plant.currentPrize)
        return false;
    // With a ripe seed and a prize there are two occasions for the tip: the month's last day once
    // it has been watered, or the very day on which the seed ripens.
    return (today() == monthLength() && plant.currentDayWateringState) || today() == plant.seedRipeDay;
}

void PLVSignInPlantManager::sortedCalendarPrizeInfoList() {
    if (m_plant->calendarInfo)
        m_plant->calendarInfo->sortByRealCondition();
}

void PLVSignInPlantManager::pageStateReply(const std::optional<QJsonObject>& reply) {
    // A reply with an error state may still carry the page.
    if (reply && reply->value("data").isObject()) {
        // The award list is null until one has been loaded.
        m_plant->updateData(reply->value("data").toObject(), m_awardList.get());
        // Must follow updateData(), because the rule reads the model that call has just updated.
        m_plant->isShowPickTip = isShowPickTip();
    }
}

void PLVSignInPlantManager::getBeanInfoWithCompletion(const QObject* owner, ReplyCompletion completion) {
    auto answer = forOwner<std::optional<QJsonObject>>(owner, std::move(completion));
    sendForReply(std::make_shared<PLVBeanInfoRequest>(),
                 [self = shared_from_this(), answer](const std::optional<QJsonObject>& reply) {
                     // The model comes before the answer, and also when the caller has gone, since
                     // only the answer depends on the owner.
                     self->pageStateReply(reply);
                     answer(reply);
                 });
}

void PLVSignInPlantManager::signIn(PLVSignInMode mode, const QObject* owner, ReplyCompletion completion) {
    auto answer = forOwner<std::optional<QJsonObject>>(owner, std::move(completion));
    sendForReply(std::make_shared<PLVSignInRequest>(mode),
                 [self = shared_from_this(), answer](const std::optional<QJsonObject>& reply) {
                     self->pageStateReply(reply);
                     answer(reply);
                 });
}

void PLVSignInPlantManager::pickFruit(bool lastSeed, const QObject* owner, ReplyCompletion completion) {
    // The seed is read when the call is made, so a page reply that arrives later does not change
    // which fruit is picked.
    const qint64 seed = lastSeed ? m_plant->lastSeedId : m_plant->seedId;
    auto answer = forOwner<std::optional<QJsonObject>>(owner, std::move(completion));
    // The reply goes straight to the caller; nothing here writes it to the model.
    sendForReply(std::make_shared<PLVPickFruitRequest>(QString::number(seed)), answer);
}

void PLVSignInPlantManager::getAwardList(const QObject* owner, std::function<void(bool)> completion) {
    auto answer = forOwner<bool>(owner, std::move(completion));
    sendForReply(std::make_shared<PLVAwardListRequest>(), [this, self = shared_from_this(),
                                                           answer](const std::optional<QJsonObject>& data) {
        if (!data) {
            Log::debug(kTag, "网络数据获取失败");
            return answer(false);
        }
        Log::debug(kTag, "网络数据获取成功" + QString::fromUtf8(QJsonDocument(*data).toJson(QJsonDocument::Compact)));
        std::optional<PLVAwardListModel> list = PLVAwardListModel::fromData(*data);
        // Data that cannot be read as a prize list leaves the list loaded earlier in place.
        if (!list)
            return answer(false);
        const QStringList ids = data->value("prizeList").toObject().keys();
        for (qsizetype index = 0; index < ids.size(); ++index)
            Log::debug(kTag, QString("Item %1: %2").arg(index).arg(ids[index]));
        auto fresh = std::make_shared<PLVAwardListModel>(std::move(*list));
        storePrizeImages(*fresh);
        PropertyList::write(SignInPaths::prizeInfoPath(), fresh->toPropertyList());
        // Replaces the previous list, so a pointer taken from getAwardListModel() must not be kept
        // across a reload.
        m_awardList = std::move(fresh);
        answer(true);
    });
}

QString PLVSignInPlantManager::prizeImagePath(const QString& imageUrl) {
    // The digest turns an address of any length, slashes included, into a valid file name of fixed
    // length.
    return QDir(SignInPaths::signInMoreDir()).filePath(md5HexString(imageUrl) + ".png");
}

void PLVSignInPlantManager::storePrizeImages(const PLVAwardListModel& list) {
    // Only pictures from the web are fetched, under the digest of their address, and fetched anew on every load: a
    // picture may change behind the same address. A finished download replaces the stored file whole.
    QStringList addresses;
    for (const PrizeEntityPtr& entity : list.prizedic)
        if (!entity->imgUrl.isEmpty() && !addresses.contains(entity->imgUrl))
            addresses.append(entity->imgUrl);
    // Two loads close together must not write one file at once.
    static QSet<QString> fetching;
    for (const QString& address : addresses) {
        const QUrl url(address);
        const QString path = prizeImagePath(address);
        // The set is static and so shared by successive managers, which matters because a request
        // or download can outlast the manager that began it.
        if (!ResumableDownload::canFetch(url) || fetching.contains(path))
            continue;
        fetching.insert(path);
        auto* download = new ResumableDownload(url, path, processOwner());
        QObject::connect(download, &ResumableDownload::finished, download, [download, path] {
            // Frees the path so that a later load can fetch the picture again. The download is
            // deleted later, as it is still emitting the signal handled here.
            fetching.remove(path);
            download->deleteLater();
        });
    }
}

} // namespace pelio
