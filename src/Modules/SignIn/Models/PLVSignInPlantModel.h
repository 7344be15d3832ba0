#pragma once

#include "Modules/SignIn/Models/PLVCalendarInfoModel.h"

#include <QDateTime>
#include <QStringList>

namespace pelio {

// The notice board of the sign-in page: one notice with a link, or a list of titles with a text each.
struct PLVNoticeInfoModel {
    enum Type { Single = 1, List = 2 };

    int type = List;
    QString title;
    std::optional<QString> content;
    std::optional<QString> url;
    std::optional<QStringList> tips;
    std::optional<QStringList> titles;

    // The board that stands before the server has said anything.
    static PLVNoticeInfoModel defaultNotice();
    // The page's "noticeInfo". A list is read in ascending order of its keys.
    static PLVNoticeInfoModel initWithData(const QJsonObject& notice);
};

// The user's month in the daily sign-in game, as the last page or sign-in reply told it. Three counters are also kept
// in the user's bean-info file, so that screens outside the game can show the plant without asking the server.
class PLVSignInPlantModel {
public:
    // The keys of the counters, in the page and in the bean-info file.
    static constexpr const char* userInfoKey = "userInfo";
    static constexpr const char* waterNumKey = "waterNum";
    static constexpr const char* waterDaysKey = "waterDays";
    static constexpr const char* repouringDaysKey = "repouringDays";

    // Starts from the current user's bean-info file, when there is one.
    PLVSignInPlantModel();

    quint32 waterNum = 0;
    bool currentDayWateringState = false;
    qint64 waterDays = 0;
    qint64 loseDays = 0;
    qint64 repouringDays = 0;
    qint64 repouringMaxNum = 0;
    qint64 notWaterDays = 0;
    bool seedIsRipe = false;
    qint64 seedRipeDay = 0;
    qint64 seedRipeNeedDays = 0;
    std::optional<PLVWardListEntity> lastMonthPrize;
    PrizeEntityPtr currentPrize;
    PrizeEntityPtr nextPrize;
    PrizeEntityPtr currentDatePrize;
    std::optional<PLVNoticeInfoModel> noticeInfo;
    std::shared_ptr<PLVCalendarInfoModel> calendarInfo;
    // The day of the month that the last re-watering filled.
    qint64 seedAdditionalDays = 0;
    qint64 seedId = 0;
    qint64 seedInfoId = 0;
    qint64 lastSeedId = 0;
    qint64 lastSeedInfoId = 0;
    // Server time in seconds since 1970, and that instant; invalid until a reply brings it.
    double curTime = 0;
    QDateTime today;
    bool isNewWaterTip = false;
    bool isShowPickTip = false;
    bool showPick = false;
    bool pickEnable = true;

    // The plant's stage: watered and re-watered days.
    qint64 level() const { return waterDays + repouringDays; }

    // Merges a page object (the "data" of a page or sign-in reply); prizes are looked up in `awards`. A member that is
    // missing or of another kind leaves its field alone. Ends by saving the bean-info file.
    void updateData(const QJsonObject& page, const PLVAwardListModel* awards);
    void saveBeanInfo() const;
    void readBeanInfo();
    void newWaterTipFinish() { isNewWaterTip = false; }

    // The current user's bean-info file; empty when the user id cannot name a file.
    static QString beanInfoFilePath();

private:
    void updateUserInfo(const QJsonObject& userInfo);
    void scanPrizes(const PLVAwardListModel* awards);
};

} // namespace pelio
