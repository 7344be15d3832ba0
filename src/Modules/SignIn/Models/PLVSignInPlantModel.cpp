/*
 * Holds the state of the user's plant and refreshes it from server pages. Construction loads the
 * counters last saved for the user through the same update path a page takes, so the stored file
 * mimics a page. An update applies the user's counters and the date first, then the calendar,
 * which depends on both, then the prizes derived from it, and finally saves the counters again.
 */
#include "Modules/SignIn/Models/PLVSignInPlantModel.h"

#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/PLVCommonUtility.h"
#include "CommonLibs/Utilities/Text.h"
#include "Modules/SignIn/Models/SignInDates.h"
#include "Platform/System/Files.h"
#include "Platform/System/PropertyList.h"
#include "Platform/System/Resources.h"

#include <QDir>

namespace pelio {
namespace {

// The counters of the page are texts; any other kind leaves the field as it was.
template <class Field>
void readInteger(const QJsonObject& object, const char* key, Field& field) {
    // A missing key is no string either, so a page or stored file that holds only some counters
    // leaves the others alone.
    if (object.value(key).isString())
        field = static_cast<Field>(integerValue(object.value(key).toString()));
}

} // namespace

PLVNoticeInfoModel PLVNoticeInfoModel::defaultNotice() {
    PLVNoticeInfoModel notice;
    notice.titles = QStringList{localized("StringSigninDefaultNoticeTitle")};
    notice.tips = QStringList{localized("StringSigninDefaultNoticeContent")};
    return notice;
}

PLVNoticeInfoModel PLVNoticeInfoModel::initWithData(const QJsonObject& data) {
    PLVNoticeInfoModel notice;
    // A type that is not a number keeps the default one.
    if (data.value("noticeType").isString())
        if (const std::optional<qint64> type = SignInDates::strictInteger(data.value("noticeType").toString()))
            notice.type = static_cast<int>(*type);

    if (notice.type == Single) {
        if (data.value("title").isString())
            notice.title = data.value("title").toString();
        if (data.value("content").isString())
            notice.content = data.value("content").toString();
        if (data.value("url").isString())
            notice.url = data.value("url").toString();
    } else if (notice.type == List && data.value("title").isObject() && data.value("content").isObject()) {
        const QJsonObject titles = data.value("title").toObject();
        const QJsonObject contents = data.value("content").toObject();
        // Both lists are created here because the loop appends through them.
        notice.titles = QStringList();
        notice.tips = QStringList();
        // QJsonObject keeps its keys in ascending order.
        for (auto it = titles.begin(); it != titles.end(); ++it) {
            notice.titles->append(it.value().isString() ? it.value().toString() : QString());
            // Looked up by the title's key, so titles and tips stay paired by index; a title
            // without a tip gets an empty one. Keys sort as text, so "10" comes before "2".
            const QJsonValue tip = contents.value(it.key());
            notice.tips->append(tip.isString() ? tip.toString() : QString());
        }
    }
    return notice;
}

PLVSignInPlantModel::PLVSignInPlantModel() {
    readBeanInfo();
    noticeInfo = PLVNoticeInfoModel::defaultNotice();
}

QString PLVSignInPlantModel::beanInfoFilePath() {
    const QString userId = PLVUserManager::sharedInstance().userId();
    // The id becomes part of a file name. With an empty path, both reading and saving do nothing.
    if (!isPlainPathComponent(userId))
        return {};
    return QDir(PLVFileManager::sharedInstance().vadavIzudidDir()).filePath(userId + "AppUserBeanInfoFile.plist");
}

void PLVSignInPlantModel::readBeanInfo() {
    const QString path = beanInfoFilePath();
    if (path.isEmpty())
        return;
    const QVariant stored = PropertyList::read(path);
    if (stored.typeId() != QMetaType::QVariantMap)
        return;
    // There is no prize list yet, and the stored map holds only counters, so the calendar and the
    // prizes stay untouched. The update ends by saving the same counters again.
    updateData(QJsonObject::fromVariantMap(stored.toMap()), nullptr);
    // Loading the saved count can look like a gain over the initial one, which must not show as
    // new water.
    isNewWaterTip = false;
}

void PLVSignInPlantModel::saveBeanInfo() const {
    // When space is low the save is skipped and an earlier file stays as it is.
    if (PLVCommonUtility::avaiableDiskStorage() < PLVCommonUtility::kLowStorageMegabytes)
        return;
    const QString path = beanInfoFilePath();
    if (path.isEmpty())
        return;
    // Written as texts because updateUserInfo() ignores counters of any other kind; plain numbers
    // would be lost on the next load.
    const QVariantMap counters{{waterNumKey, QString::number(waterNum)},
                               {waterDaysKey, QString::number(waterDays)},
                               {repouringDaysKey, QString::number(repouringDays)}};
    PropertyList::write(path, QVariantMap{{userInfoKey, counters}});
}

void PLVSignInPlantModel::updateUserInfo(const QJsonObject& info) {
    if (info.value(waterNumKey).isString()) {
        const auto count = static_cast<quint32>(unsignedIntegerValue(info.value(waterNumKey).toString()));
        // Compared before the new count is stored: going from 10 to 15 sets the tip, while an
        // equal or lower count clears it.
        isNewWaterTip = waterNum < count;
        waterNum = count;
    }
    if (info.value("seedWaterState").isString())
        currentDayWateringState = info.value("seedWaterState").toString() == "1";
    readInteger(info, waterDaysKey, waterDays);
    readInteger(info, repouringDaysKey, repouringDays);
    readInteger(info, "loseDays", loseDays);
    // Without the object, last month's prize has been picked, or this is another user: it is gone.
    lastMonthPrize = PLVWardListEntity::fromJson(info.value("lastMonthPrize"));
    readInteger(info, "repouringMaxNum", repouringMaxNum);
    readInteger(info, "seedId", seedId);
    readInteger(info, "seedThemeId", seedInfoId);
    readInteger(info, "lastSeedId", lastSeedId);
    readInteger(info, "lastSeedThemeId", lastSeedInfoId);
}

void PLVSignInPlantModel::scanPrizes(const PLVAwardListModel* awards) {
    // Everything derived is cleared first, so nothing from an earlier calendar survives when the
    // prize list or the calendar is absent.
    currentDatePrize = nullptr;
    seedIsRipe = false;
    currentPrize = nullptr;
    nextPrize = nullptr;
    seedRipeNeedDays = 0;
    if (!awards || !calendarInfo)
        return;

    bool nextSettled = false;
    for (const PLVPrizeInfoModel& prize : calendarInfo->prizeInfoList) {
        const PrizeEntityPtr entity = awards->find(prize.prizeInfoId);
        if (!entity || entity->gainTypeEnum != PLVWardListEntity::AddUp)
            continue;
        // If several prizes are waiting, the last one in the list becomes the current one.
        if (prize.diffDay == 0) {
            seedIsRipe = true;
            currentPrize = entity;
        }
        // Only the first add-up prize still ahead is considered, in list order. Its days to go are
        // kept even when it cannot be reached and `nextPrize` stays empty.
        if (!nextSettled && prize.diffDay > 0) {
            // A prize that can no longer be reached, even with every missed day made up, is not the next one.
            const std::optional<qint64> condition = SignInDates::strictInteger(entity->condition);
            // With condition 20, 8 days without record and 7 watered days, 5 days would have to be
            // made up. That is out of reach when `repouringMaxNum` is 3 and within reach when it
            // is 5.
            if (condition && *condition - notWaterDays - waterDays <= repouringMaxNum)
                nextPrize = entity;
            seedRipeNeedDays = prize.diffDay;
            nextSettled = true;
        }
    }
}

void PLVSignInPlantModel::updateData(const QJsonObject& page, const PLVAwardListModel* awards) {
    // Must come before the calendar, since placing prizes depends on whether today is watered.
    if (page.value(userInfoKey).isObject())
        updateUserInfo(page.value(userInfoKey).toObject());
    if (page.value("noticeInfo").isObject())
        noticeInfo = PLVNoticeInfoModel::initWithData(page.value("noticeInfo").toObject());
    if (page.value("curTime").isString()) {
        // A time that is no number would put the month in 1970.
        bool isNumber = false;
        const double time = page.value("curTime").toString().toDouble(&isNumber);
        if (isNumber) {
            curTime = time;
            today = SignInDates::fromServerTime(time);
        }
    }
    if (page.value("calendarInfo").isObject()) {
        // This also refreshes `notWaterDays`, which scanPrizes() needs, so the scan has to follow.
        calendarInfo = PLVCalendarInfoModel::initWithDict(page.value("calendarInfo"), awards, *this);
        scanPrizes(awards);
    }
    readInteger(page, "day", seedAdditionalDays);
    // Comes after scanPrizes(), which clears `currentDatePrize`. Only a known prize of the date
    // kind is taken.
    if (page.value("prize").isObject() && awards) {
        const PrizeEntityPtr prize = awards->find(page.value("prize").toObject().value("prizeId").toString());
        if (prize && prize->gainTypeEnum == PLVWardListEntity::Date)
            currentDatePrize = prize;
    }
    saveBeanInfo();
}

} // namespace pelio
