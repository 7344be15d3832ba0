/*
 * Keeps a list of timed opening pictures in step with the server and picks the one to show now.
 * The constructor reads the stored list and requests changes since its version; a usable reply is
 * merged into m_model, saved, and followed by downloads of missing pictures. getCanDisplayAdImage
 * uses only the list and the files on disk, so a new picture can show once its download has
 * finished. Merging, downloading and showing all find an entry's file through getImage, which
 * derives the name from the entry.
 */
#include "Handlers/OperationManager/PLVOpeningDisplayManager.h"

#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Json.h"
#include "CommonLibs/Utilities/Text.h"
#include "Content/Download/ResumableDownload.h"
#include "Platform/System/PropertyList.h"
#include "Platform/Ui/Screen.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

namespace pelio {
namespace {

constexpr int kImageLoadedEvent = 210002;
constexpr int kImageFailedEvent = 210001;

// A number or a text that holds one; anything else counts as 0.
qint64 number(const QJsonValue& value) {
    return jsonInteger(value, 0);
}

// A value that is not an object reads as an empty one and gives 0:00. If both ends are missing,
// the daily window is empty and the entry is never due.
PLVOpeningDisplayInfoModel::Hour hourOf(const QJsonValue& value) {
    const QJsonObject hour = value.toObject();
    return {static_cast<int>(number(hour.value("hour"))), static_cast<int>(number(hour.value("minute")))};
}

// What a property list can hold: no nulls.
QJsonObject withoutNulls(QJsonObject object) {
    // erase returns the next position, so the iterator moves on by itself only when nothing was
    // removed.
    for (auto it = object.begin(); it != object.end();)
        it = it->isNull() ? object.erase(it) : std::next(it);
    return object;
}

void recordDownload(bool succeeded) {
    beginPageView(Stat::PageView_OpeningDisplay);
    reportClick(succeeded ? Stat::Click_OpeningDisplay_GetImageSuccess : Stat::Click_OpeningDisplay_GetImageFail,
                Stat::PageView_OpeningDisplay);
    endPageView(Stat::PageView_OpeningDisplay);
    // The analytics service hears of it once the page view is closed.
    reportEvent(succeeded ? kImageLoadedEvent : kImageFailedEvent);
}

} // namespace

PLVOpeningDisplayInfoModel PLVOpeningDisplayInfoModel::fromJson(const QJsonObject& object) {
    PLVOpeningDisplayInfoModel entry;
    entry.resourceId = jsonText(object.value("id"));
    entry.imageUrl = jsonText(object.value("imageUrl"));
    entry.startTime = jsonText(object.value("startTime"));
    entry.endTime = jsonText(object.value("endTime"));
    entry.type = jsonText(object.value("type"));
    entry.startHour = hourOf(object.value("startHour"));
    entry.endHour = hourOf(object.value("endHour"));
    entry.updatetime = jsonText(object.value("updatetime"));
    entry.switchState = jsonText(object.value("switch"));
    entry.network = object.value("network");
    // A negative state becomes 0 before the unsigned cast; -1 would otherwise turn into a huge
    // number.
    entry.state = static_cast<quint64>(std::max<qint64>(0, number(object.value("state"))));
    // The raw object keeps the value types as they were received, which getImage checks later. A
    // state in it is overwritten below with the clamped number, so that both copies agree.
    entry.raw = withoutNulls(object);
    if (object.contains("state"))
        entry.raw["state"] = static_cast<qint64>(entry.state);
    return entry;
}

PLVOpeningDisplayResourceModel PLVOpeningDisplayResourceModel::fromJson(const QJsonObject& object) {
    PLVOpeningDisplayResourceModel model;
    if (const QJsonValue infos = object.value("infos"); infos.isArray()) {
        // An empty array still gives a list. Only an infos that is missing or no array leaves it
        // unset, and toJson keeps that difference by writing no key.
        model.infos.emplace();
        for (const QJsonValue& entry : infos.toArray())
            if (entry.isObject())
                model.infos->append(PLVOpeningDisplayInfoModel::fromJson(entry.toObject()));
    }
    if (const QJsonValue version = object.value("updatetime"); !version.isUndefined() && !version.isNull())
        model.updatetime = jsonText(version);
    return model;
}

QJsonObject PLVOpeningDisplayResourceModel::toJson() const {
    QJsonObject object;
    if (updatetime)
        object["updatetime"] = *updatetime;
    if (infos) {
        QJsonArray entries;
        for (const PLVOpeningDisplayInfoModel& entry : *infos)
            entries.append(entry.toJson());
        object["infos"] = entries;
    }
    return object;
}

RequestParams PLVOpeningDisplayResourceRequest::requestArgument() const {
    const auto& settings = PLVAppSettings::sharedInstance();
    // The same text is sent and hashed for the signature, so it is built once.
    const QString selfad = toJsonText(QJsonObject{{"selfad", QJsonObject{{"updatetime", m_updateTime}}}});
    // The size is in pixels: 390 by 844 points at scale 3 give 1170x2532.
    const QString resolution =
        QString("%1x%2").arg(qRound(screenWidth() * screenScale())).arg(qRound(screenHeight() * screenScale()));
    RequestParams params{
        {"params", selfad},      {"timestamp", timeStampStr()},       {"wh", resolution},
        {"platform", "iOS"},     {"appVer", settings.innerVersion()}, {"placeid", settings.channel()},
        {"resEncryptType", "1"},
    };
    if (const QString userId = PLVUserManager::sharedInstance().userId(); !userId.isEmpty())
        params["user_id"] = userId;
    // The digest of "params" is signed, not the text itself.
    const RequestParams signedValues{
        {"params", md5HexString(selfad)}, {"resEncryptType", "1"}, {"timestamp", timeStampStr()}};
    params["sign"] = requestSignParamOnlyValue(signedValues, appConfig("signOpeningDisplay"));
    return params;
}

std::optional<QJsonObject> PLVOpeningDisplayResourceRequest::responseBusinessObject() const {
    const std::optional<QJsonObject> reply = parseJsonObject(responseString().toUtf8());
    // A reply that did not parse leaves selfad undefined, and the test below then gives no result,
    // as it does for data of the wrong type.
    const QJsonValue selfad = reply ? reply->value("data").toObject().value("selfad") : QJsonValue();
    if (!reply || !reply->value("data").isObject() || !selfad.isObject())
        return std::nullopt;
    return selfad.toObject();
}

PLVOpeningDisplayManager& PLVOpeningDisplayManager::sharedInstance() {
    static auto* manager = new PLVOpeningDisplayManager;
    return *manager;
}

PLVOpeningDisplayManager::PLVOpeningDisplayManager() {
    // The stored list has to be read first: its version goes into the request, and the reply is
    // merged into it.
    readOpeningDisplayInfos();
    requestOpeningDisplayData();
}

QString PLVOpeningDisplayManager::getOpeningDisplayResourcePath() const {
    return QDir(PLVFileManager::sharedInstance().openingDisplayDir()).filePath(kInfosFileName);
}

QString PLVOpeningDisplayManager::getImage(const PLVOpeningDisplayInfoModel& entry) const {
    const QString directory = PLVFileManager::sharedInstance().openingDisplayDir();
    // Only texts name a picture: an id or an address that came as a number or anything else names none.
    const bool texts = entry.raw.value("id").isString() && entry.raw.value("imageUrl").isString();
    if (!texts || entry.resourceId.isEmpty() || entry.imageUrl.isEmpty() || directory.isEmpty())
        return {};
    // The address is part of the name, so a new address for the same id leads to a new file and
    // not to the old picture.
    return QDir(directory).filePath(md5(entry.resourceId + entry.imageUrl));
}

QImage PLVOpeningDisplayManager::getCanDisplayAdImage() const {
    if (!m_model || !m_model->infos)
        return {};
    // Start and end times are compared in seconds since the epoch, the daily window in minutes of
    // the local day.
    const double now = static_cast<double>(Clock::millisecondsSinceEpoch()) / 1000;
    const QTime time = Clock::now().toLocalTime().time();
    const int minuteOfDay = time.hour() * 60 + time.minute();

    const PLVOpeningDisplayInfoModel* chosen = nullptr;
    // Windows include their start and exclude their end: one from 8:00 to 9:30 covers the minutes
    // 480 to 569.
    for (const PLVOpeningDisplayInfoModel& entry : *m_model->infos) {
        // A daily window that ends before it starts never matches: none runs over midnight.
        const bool due = entry.state != static_cast<quint64>(PLVOpeningDisplayInfoModel::Change::Delete) &&
                         entry.switchState == u"1" && integerValue(entry.startTime, 0) <= now &&
                         now < integerValue(entry.endTime, 0) && entry.startHour.minuteOfDay() <= minuteOfDay &&
                         minuteOfDay < entry.endHour.minuteOfDay();
        // The comparison is strict, so of two due entries with equal update times the earlier in
        // the list wins.
        if (due && (!chosen || integerValue(entry.updatetime, 0) > integerValue(chosen->updatetime, 0)))
            chosen = &entry;
    }
    // When the newest entry's picture is missing, nothing shows this time.
    const QString path = chosen ? getImage(*chosen) : QString();
    if (path.isEmpty())
        return {};
    // A file that cannot be read as a picture gives a null image, the same answer as for no due
    // entry.
    QImage image(path);
    return image;
}

void PLVOpeningDisplayManager::readOpeningDisplayInfos() {
    const QVariant stored = PropertyList::readOrSetAside(getOpeningDisplayResourcePath());
    // Anything but a map leaves the model unset; the request then sends version 0 and its reply
    // becomes the whole list.
    if (stored.typeId() == QMetaType::QVariantMap)
        m_model = PLVOpeningDisplayResourceModel::fromJson(QJsonObject::fromVariantMap(stored.toMap()));
}

void PLVOpeningDisplayManager::requestOpeningDisplayData() {
    const QString version =
        m_model && m_model->updatetime && !m_model->updatetime->isEmpty() ? *m_model->updatetime : QString("0");
    auto request = std::make_shared<PLVOpeningDisplayResourceRequest>(version);
    request->startWithCompletionBlockWithSuccess(this,
                                                 [this](PLVBaseRequest& done) {
                                                     const std::optional<QJsonObject> selfad =
                                                         done.responseBusinessObject();
                                                     // Without a usable reply the list, its file and the
                                                     // pictures stay as they are.
                                                     if (!selfad)
                                                         return;
                                                     updateDisplayResourceModel(*selfad);
                                                     // Saving comes before the downloads, so an entry
                                                     // whose picture fails is already on disk and is
                                                     // tried again after a later usable reply.
                                                     saveOpeningDisplayInfos();
                                                     checkIsNeedDownloadImage();
                                                 },
                                                 {});
}

void PLVOpeningDisplayManager::updateDisplayResourceModel(const QJsonObject& reply) {
    const PLVOpeningDisplayResourceModel parsed = PLVOpeningDisplayResourceModel::fromJson(reply);
    // With nothing to merge into, the reply is taken whole, entries marked Delete included; the
    // display and download passes skip those themselves.
    if (!m_model) {
        m_model = parsed;
        return;
    }
    m_model->updatetime = parsed.updatetime;
    // The merge works on a copy that starts empty when there is no list, and it is put back at the
    // end.
    QList<PLVOpeningDisplayInfoModel> entries = m_model->infos.value_or(QList<PLVOpeningDisplayInfoModel>());
    using Change = PLVOpeningDisplayInfoModel::Change;
    for (const PLVOpeningDisplayInfoModel& entry : parsed.infos.value_or(QList<PLVOpeningDisplayInfoModel>())) {
        switch (static_cast<Change>(entry.state)) {
        case Change::Add:
            entries.append(entry);
            break;
        case Change::Replace:
            // The deletion must come before the append: it goes by the id, which the new entry
            // shares, and would take that one out as well.
            deleteInfoModel(entry, entries);
            entries.append(entry);
            break;
        case Change::Delete:
            deleteInfoModel(entry, entries);
            break;
        // An entry with a state other than these three changes nothing.
        default:
            break;
        }
    }
    // Going backwards, a removal does not shift the entries still to be visited. The picture goes
    // before its entry because the path is worked out from the entry.
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        if (checkIsExpired(entries[i])) {
            deleteImageWithModel(entries[i]);
            entries.removeAt(i);
        }
    }
    m_model->infos = entries;
}

bool PLVOpeningDisplayManager::saveOpeningDisplayInfos() const {
    if (!m_model)
        return false;
    // The directory may not exist yet, and mkpath also succeeds when it does.
    QDir().mkpath(PLVFileManager::sharedInstance().openingDisplayDir());
    return PropertyList::write(getOpeningDisplayResourcePath(), m_model->toJson().toVariantMap());
}

// Pictures of entries that are off or out of their windows are fetched too, so that they are ready in time.
void PLVOpeningDisplayManager::checkIsNeedDownloadImage() {
    if (!m_model || !m_model->infos)
        return;
    for (const PLVOpeningDisplayInfoModel& entry : *m_model->infos) {
        const bool deleted = entry.state == static_cast<quint64>(PLVOpeningDisplayInfoModel::Change::Delete);
        const QString path = getImage(entry);
        if (path.isEmpty()) {
            // An entry that is not deleted but names no usable picture counts as a failed download
            // on each pass.
            if (!deleted)
                recordDownload(false);
            continue;
        }
        // A file under this name is taken as complete and is not fetched again.
        if (!deleted && !QFile::exists(path))
            downloadImage(entry.imageUrl, path);
    }
}

// The bytes gather in a partial file and take the picture's name only when complete.
void PLVOpeningDisplayManager::downloadImage(const QString& address, const QString& targetPath) {
    const QUrl url(address);
    // An address that cannot be fetched is recorded as a failure at once, without a download
    // object.
    if (!ResumableDownload::canFetch(url))
        return recordDownload(false);
    auto* download = new ResumableDownload(url, targetPath, this);
    connect(download, &ResumableDownload::finished, this, [download](bool succeeded) {
        recordDownload(succeeded);
        // The object is still sending its signal here, so it is deleted later, from the event
        // loop.
        download->deleteLater();
    });
}

bool PLVOpeningDisplayManager::checkIsExpired(const PLVOpeningDisplayInfoModel& entry) const {
    // With an end time of 1000 the entry stops showing at 1000 but expires only after it. An end
    // time that falls back to 0 counts as long expired.
    return static_cast<double>(Clock::millisecondsSinceEpoch()) / 1000 > integerValue(entry.endTime, 0);
}

void PLVOpeningDisplayManager::deleteImageWithModel(const PLVOpeningDisplayInfoModel& entry) const {
    // An entry that names no picture has no file to remove.
    if (const QString path = getImage(entry); !path.isEmpty())
        QFile::remove(path);
}

void PLVOpeningDisplayManager::deleteInfoModel(const PLVOpeningDisplayInfoModel& entry,
                                               QList<PLVOpeningDisplayInfoModel>& list) const {
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        // The search goes on after a match, so duplicates of an id are all removed.
        if (list[i].resourceId == entry.resourceId) {
            // The path comes from the stored entry and not from the one passed in, whose address
            // may already be the new one.
            deleteImageWithModel(list[i]);
            list.removeAt(i);
        }
    }
}

} // namespace pelio
