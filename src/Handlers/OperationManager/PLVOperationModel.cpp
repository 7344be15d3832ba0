/*
 * Turns the JSON of the operations reply into plain banner and notice records and answers when and
 * where each may be shown. PLVOperationModel::fromJson walks the two lists and hands each object
 * to the record's own fromJson, which copies the fields as text and derives the enum values from
 * them. Nothing is dropped for its dates or content while reading: the isValid methods ask the
 * clock on each call, so a record can be valid now and not later.
 */
#include "Handlers/OperationManager/PLVOperationModel.h"

#include "CommonLibs/Utilities/Json.h"
#include "CommonLibs/Utilities/Text.h"
#include "Platform/System/Clock.h"

#include <QJsonArray>

namespace pelio {
namespace {

QString text(const QJsonObject& object, const char* key) {
    return jsonText(object.value(QLatin1StringView(key)));
}

// The match is exact. Any other text gives None, and PLVOperationManager puts such a banner in no
// position.
BannerPosition bannerPositionFor(const QString& position) {
    if (position == u"1_1")
        return BannerPosition::Top;
    if (position == u"1_2")
        return BannerPosition::Gift;
    if (position == u"1_3")
        return BannerPosition::Bottom;
    return BannerPosition::None;
}

// An unknown type gives None, for which PLVOperationManager::jump opens nothing.
BannerJumpType jumpTypeFor(const QString& type) {
    if (type == u"1")
        return BannerJumpType::Link;
    if (type == u"2")
        return BannerJumpType::BookCover;
    if (type == u"3")
        return BannerJumpType::Kind3;
    return BannerJumpType::None;
}

// A missing time, or one that is no number, reads as 0, so a record without an end is never due.
qint64 seconds(const QString& time) {
    return integerValue(time, 0);
}

} // namespace

PLVBannerModel PLVBannerModel::fromJson(const QJsonObject& object) {
    PLVBannerModel banner;
    banner.ID = text(object, "id");
    banner.position = text(object, "position");
    banner.type = text(object, "type");
    banner.imgUrl = text(object, "imgUrl");
    banner.jumpUrl = text(object, "jumpUrl");
    banner.title = text(object, "title");
    banner.content = text(object, "content");
    banner.isVerify = text(object, "isVerify");
    banner.Red = text(object, "Red");
    banner.startTime = text(object, "startTime");
    banner.endTime = text(object, "endTime");
    // These two are derived from the position and type read above, so they must come after them.
    banner.bannerPosition = bannerPositionFor(banner.position);
    banner.jumpType = jumpTypeFor(banner.type);
    return banner;
}

// Both bounds are left out: with start 100 and end 200 the banner is valid from 101 to 199. A
// missing start reads as 0 and so has long passed.
bool PLVBannerModel::isValid() const {
    const qint64 now = Clock::secondsSinceEpoch();
    return seconds(startTime) < now && now < seconds(endTime) && !imgUrl.isEmpty();
}

PLVNoticeModel PLVNoticeModel::fromJson(const QJsonObject& object) {
    PLVNoticeModel notice;
    notice.ID = text(object, "id");
    notice.type = text(object, "type");
    notice.position = text(object, "position");
    notice.title = text(object, "title");
    notice.content = text(object, "content");
    notice.imgUrl = text(object, "imgUrl");
    notice.popTitle = text(object, "popTitle");
    notice.popNum = text(object, "popNum");
    notice.jumpUrl = text(object, "jumpUrl");
    notice.newuser = text(object, "newuser");
    notice.startTime = text(object, "startTime");
    notice.endTime = text(object, "endTime");
    notice.noticeType = notice.type == u"2" ? NoticeType::Pop : NoticeType::Bar;
    return notice;
}

// Here the bounds count, unlike a banner's: start 100 and end 200 make it valid at 100 and at 200
// too. No picture is needed.
bool PLVNoticeModel::isValid() const {
    const qint64 now = Clock::secondsSinceEpoch();
    // Only blanks count as no content: a line break is something to show.
    const bool hasContent = std::any_of(content.begin(), content.end(), [](QChar c) { return c != u' '; });
    return seconds(startTime) <= now && now <= seconds(endTime) && hasContent;
}

// This is a text search for the position's number, which works because the positions have one
// digit: "1,2,4" matches Mine (4), but an entry "12" would match both 1 and 2.
bool PLVNoticeModel::shouldShowInPistion(OperationPosition where) const {
    return !position.isEmpty() && position.contains(QString::number(static_cast<qint64>(where)));
}

// The shelf is tested first, so "2,5" gives BookShelf, although PLVOperationManager puts such a
// notice in both bars.
OperationPosition PLVNoticeModel::showPosition() const {
    if (position.contains(u'2'))
        return OperationPosition::BookShelf;
    if (position.contains(u'5'))
        return OperationPosition::RechargeBar;
    return OperationPosition::NoBar;
}

std::optional<PLVOperationModel> PLVOperationModel::fromJson(const QJsonValue& data) {
    if (!data.isObject())
        return std::nullopt;
    // A "notice" or "banner" that is not a list holds no records, as when it is missing.
    const QJsonObject object = data.toObject();
    PLVOperationModel model;
    // Entries that are not objects are skipped, while an empty object still makes a record, which
    // isValid later rejects. Reply order is kept because PLVOperationManager depends on it: the
    // last valid banner takes a position, and the first suitable pop notice is chosen.
    for (const QJsonValue& value : object.value("notice").toArray())
        if (value.isObject())
            model.notices << PLVNoticeModel::fromJson(value.toObject());
    for (const QJsonValue& value : object.value("banner").toArray())
        if (value.isObject())
            model.banners << PLVBannerModel::fromJson(value.toObject());
    return model;
}

} // namespace pelio
