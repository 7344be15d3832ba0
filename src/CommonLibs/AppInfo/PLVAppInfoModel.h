#pragma once

#include <QJsonObject>
#include <QString>

namespace pelio {

// When the app may look for new chapters in the background, and how it reminds an absent reader.
struct PLVPushConfModel {
    bool backgroundFetchPelio = false;
    bool backgroundFetchMigu = false;
    // Most book-update notifications per day, as a whole number.
    QString localUpdatePushCount;
    // Days before the first reminder, as a whole number.
    QString wakeUpInterval;
    QString wakeUpMessage;
};

// The "data" of the app-information reply; docs/protocol.md has the schema.
struct PLVAppInfoModel {
    static PLVAppInfoModel fromJson(const QJsonObject& data);

    QString locale;
    QJsonObject configinfo;
    QJsonObject serverlist;
    PLVPushConfModel pushConf;
};

} // namespace pelio
