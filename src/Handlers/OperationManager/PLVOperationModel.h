#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// The records of the operations reply: banners and the gift entry, bar notices and pop notices. They are made once
// from the reply's "data" object (or its cached copy) and never change. Main thread only.
namespace pelio {

// Where a notice or banner may appear. Bar notices use 2 (the shelf bar) and 5 (the recharge bar).
enum class OperationPosition : qint64 {
    BookStore = 1,
    BookShelf = 2,
    Mine = 4,
    RechargeBar = 5,
    NoBar = 6, // a bar notice that names neither bar
};

enum class BannerPosition : qint64 { None = 0, Top = 1, Gift = 2, Bottom = 3 };
enum class BannerJumpType : qint64 { None = 0, Link = 1, BookCover = 2, Kind3 = 3 };
enum class NoticeType : qint64 { Bar = 0, Pop = 1 };

// A missing key leaves its field empty; numbers sent where text is expected are kept as their decimal text.
struct PLVBannerModel {
    QString ID;
    QString position; // "1_1" top banner, "1_2" gift badge, "1_3" bottom banner
    QString type;     // "1" link, "2" book cover, "3"
    QString imgUrl;
    QString jumpUrl; // the link for type 1, the book id for type 2
    QString title;
    QString content;
    QString isVerify;
    QString Red;
    QString startTime; // Unix seconds as text
    QString endTime;
    BannerPosition bannerPosition = BannerPosition::None;
    BannerJumpType jumpType = BannerJumpType::None;

    static PLVBannerModel fromJson(const QJsonObject& object);
    // Strictly inside its window, and with a picture.
    bool isValid() const;

    bool operator==(const PLVBannerModel&) const = default;
};

struct PLVNoticeModel {
    QString ID;
    QString type;     // "2" pop notice, anything else a bar notice
    QString position; // a bar ("2", "5") or the tabs a pop notice may pop on, such as "1,2,4"
    QString title;
    QString content;
    QString imgUrl;
    QString popTitle; // caption of the confirm button; blank means the standard one
    QString popNum;   // how often it may pop in all, as text
    QString jumpUrl;
    QString newuser;
    QString startTime;
    QString endTime;
    NoticeType noticeType = NoticeType::Bar;

    static PLVNoticeModel fromJson(const QJsonObject& object);
    // Inside its window, bounds included, and with a content that is more than spaces.
    bool isValid() const;
    // Whether a pop notice is meant for that tab position.
    bool shouldShowInPistion(OperationPosition position) const;
    // Which bar a bar notice belongs to: BookShelf, RechargeBar or NoBar.
    OperationPosition showPosition() const;
};

// The whole "data" object of the operations reply, in reply order.
struct PLVOperationModel {
    QList<PLVNoticeModel> notices;
    QList<PLVBannerModel> banners;

    // Nothing when the data is not a JSON object.
    static std::optional<PLVOperationModel> fromJson(const QJsonValue& data);
};

} // namespace pelio
