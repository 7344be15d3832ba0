#pragma once

#include "CommonLibs/Network/PLVCustomRequest.h"

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QObject>

#include <optional>

namespace pelio {

// One scheduled picture of the opening display.
struct PLVOpeningDisplayInfoModel {
    enum class Change : quint64 { Add = 1, Replace = 2, Delete = 3 };
    struct Hour {
        int hour = 0;
        int minute = 0;
        int minuteOfDay() const { return hour * 60 + minute; }
    };

    QString resourceId;
    QString imageUrl;
    QString startTime; // Unix seconds as text
    QString endTime;   // not included; also when the entry expires
    QString type;
    Hour startHour; // local time of day
    Hour endHour;   // not included
    QString updatetime;
    QString switchState; // "1" is on
    QJsonValue network;
    quint64 state = 0;
    // Which keys the entry came with, so that it is stored as it came.
    QJsonObject raw;

    static PLVOpeningDisplayInfoModel fromJson(const QJsonObject& object);
    QJsonObject toJson() const { return raw; }
};

// The whole list, in the server's order, and its version.
struct PLVOpeningDisplayResourceModel {
    std::optional<QList<PLVOpeningDisplayInfoModel>> infos;
    std::optional<QString> updatetime;

    static PLVOpeningDisplayResourceModel fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
};

// Asks for the changes to the list since its version.
class PLVOpeningDisplayResourceRequest : public PLVCustomRequest {
public:
    explicit PLVOpeningDisplayResourceRequest(const QString& updateTime)
        : PLVCustomRequest(PLVRequestBusinessType::AppInfo), m_updateTime(updateTime) {}

    QString requestUrl() const override { return "/api/appinit/appupdate"; }
    PLVRequestMethod requestMethod() const override { return PLVRequestMethod::Post; }
    PLVRequestEncryptType encryptType() const override { return PLVRequestEncryptType::Body; }
    QStringList encryptReqParams() const override { return {"params", "user_id", "timestamp"}; }
    RequestParams requestArgument() const override;
    // The reply's "data"."selfad".
    std::optional<QJsonObject> responseBusinessObject() const override;

private:
    QString m_updateTime;
};

// Keeps the server's schedule of opening pictures beside their downloaded files, asks for its changes once per launch,
// and picks the picture that is due now. The choice reads only what earlier launches stored. Main thread only.
class PLVOpeningDisplayManager : public QObject {
public:
    static constexpr const char* kInfosFileName = "openingDisplayInfos.plist";

    // The first call reads the stored list and sends the request.
    static PLVOpeningDisplayManager& sharedInstance();

    // The picture to show now, or a null image.
    QImage getCanDisplayAdImage() const;

    // The picture file of an entry: the upper-case MD5 of its id and address. Empty when either is missing or no text.
    QString getImage(const PLVOpeningDisplayInfoModel& entry) const;
    QString getOpeningDisplayResourcePath() const;
    const std::optional<PLVOpeningDisplayResourceModel>& displayResourceModel() const { return m_model; }

private:
    PLVOpeningDisplayManager();

    void readOpeningDisplayInfos();
    void requestOpeningDisplayData();
    void updateDisplayResourceModel(const QJsonObject& reply);
    bool saveOpeningDisplayInfos() const;
    void checkIsNeedDownloadImage();
    void downloadImage(const QString& address, const QString& targetPath);
    // True once the present moment has passed the end of the entry's date window.
    bool checkIsExpired(const PLVOpeningDisplayInfoModel& entry) const;
    void deleteImageWithModel(const PLVOpeningDisplayInfoModel& entry) const;
    void deleteInfoModel(const PLVOpeningDisplayInfoModel& entry, QList<PLVOpeningDisplayInfoModel>& list) const;

    std::optional<PLVOpeningDisplayResourceModel> m_model;
};

} // namespace pelio
