#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Utilities/Json.h"
#include "CommonLibs/Utilities/Text.h"
#include "Handlers/OperationManager/PLVOpeningDisplayManager.h"
#include "Platform/System/Files.h"
#include "Platform/System/PropertyList.h"
#include "support/TestServer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>

namespace pelio::test {
namespace {

const QDateTime kNoon(QDate(2031, 6, 1), QTime(12, 0));

QJsonObject entry(const QString& id, const QString& version, const QString& url = {}) {
    const qint64 now = kNoon.toSecsSinceEpoch();
    return {{"id", id},
            {"imageUrl", url.isEmpty() ? "http://pictures/" + id : url},
            {"startTime", QString::number(now - 3600)},
            {"endTime", QString::number(now + 3600)},
            {"startHour", QJsonObject{{"hour", 8}, {"minute", 0}}},
            {"endHour", QJsonObject{{"hour", "20"}, {"minute", 30}}},
            {"updatetime", version},
            {"switch", "1"},
            {"state", 1}};
}

QString directory() {
    return PLVFileManager::sharedInstance().openingDisplayDir();
}

QString pictureOf(const QJsonObject& entry) {
    return QDir(directory()).filePath(md5(entry["id"].toString() + entry["imageUrl"].toString()));
}

// A small picture of one colour, so that the test can tell which one came back.
void storePicture(const QJsonObject& entry, const QColor& color) {
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(color);
    ASSERT_TRUE(image.save(pictureOf(entry), "PNG"));
}

void storeList(const QJsonArray& entries, const QString& version = "3") {
    ASSERT_TRUE(PropertyList::write(QDir(directory()).filePath("openingDisplayInfos.plist"),
                                    QJsonObject{{"updatetime", version}, {"infos", entries}}.toVariantMap()));
}

QColor shownColor() {
    const QImage image = PLVOpeningDisplayManager::sharedInstance().getCanDisplayAdImage();
    return image.isNull() ? QColor() : image.pixelColor(0, 0);
}

QStringList storedIds() {
    QStringList ids;
    const QVariantMap stored = PropertyList::read(QDir(directory()).filePath("openingDisplayInfos.plist")).toMap();
    for (const QVariant& info : stored.value("infos").toList())
        ids << info.toMap().value("id").toString();
    return ids;
}

} // namespace

TEST(OpeningDisplay, ChoosesTheNewestDueEntryAndNeverAnother) {
    Clock::setNow(kNoon);
    QJsonObject offAtNight = entry("night", "9");
    offAtNight["startHour"] = QJsonObject{{"hour", 22}, {"minute", 0}};
    offAtNight["endHour"] = QJsonObject{{"hour", 6}, {"minute", 0}};
    QJsonObject switchedOff = entry("off", "9");
    switchedOff["switch"] = "0";
    QJsonObject deleted = entry("deleted", "9");
    deleted["state"] = 3;
    const QJsonObject first = entry("first", "5");
    const QJsonObject tie = entry("tie", "5");
    for (const QJsonObject& stored : {offAtNight, switchedOff, deleted, first, tie})
        storePicture(stored, stored == first ? Qt::green : Qt::red);
    storeList({offAtNight, switchedOff, deleted, first, tie});
    EXPECT_EQ(shownColor(), QColor(Qt::green)) << "equal versions keep the earlier entry";

    // Out of the daily window at 20:30, and the end time itself is past the window.
    Clock::setNow(kNoon.addSecs(8 * 3600 + 30 * 60));
    EXPECT_FALSE(shownColor().isValid());
    Clock::setNow(QDateTime::fromSecsSinceEpoch(kNoon.toSecsSinceEpoch() + 3600));
    EXPECT_FALSE(shownColor().isValid());
}

TEST(OpeningDisplay, ANewerEntryWithoutItsPictureShowsNothing) {
    Clock::setNow(kNoon);
    const QJsonObject older = entry("older", "5");
    storePicture(older, Qt::green);
    storeList({older, entry("newer", "6")});
    EXPECT_FALSE(shownColor().isValid());
}

TEST(OpeningDisplay, MergesTheChangesAndFetchesWhatIsMissing) {
    TestServer server;
    Clock::setNow(QDateTime::currentDateTime());
    const qint64 now = Clock::secondsSinceEpoch();
    const auto at = [&](const QJsonObject& object) {
        QJsonObject moved = object;
        moved["startTime"] = QString::number(now - 60);
        moved["endTime"] = QString::number(now + 3600);
        return moved;
    };
    const QJsonObject kept = at(entry("kept", "1", server.url("/operations/gift.png")));
    QJsonObject expired = at(entry("expired", "1"));
    expired["endTime"] = QString::number(now - 1);
    storeList({kept, expired});
    storePicture(kept, Qt::blue);
    storePicture(expired, Qt::blue);

    QJsonObject replaced = kept;
    replaced["state"] = 2;
    replaced["updatetime"] = "4";
    QJsonObject unknownDeleted = at(entry("unknown", "4"));
    unknownDeleted["state"] = 3;
    const QJsonObject added = at(entry("added", "4", server.url("/operations/banner_top.png")));
    server.site()->store().put("openingDisplay", "selfad", {{"infos", QJsonArray{replaced, unknownDeleted, added}}});

    PLVOpeningDisplayManager::sharedInstance();
    ASSERT_TRUE(waitWithoutTime([&] { return QFile::exists(pictureOf(added)); }));
    ASSERT_TRUE(waitWithoutTime([&] { return QImage(pictureOf(kept)).width() == 64; })) << "fetched again";
    EXPECT_EQ(storedIds(), QStringList({"kept", "added"}));
    EXPECT_FALSE(QFile::exists(pictureOf(expired)));
    // The reply had no version, so the next launch asks for everything.
    EXPECT_FALSE(
        PropertyList::read(QDir(directory()).filePath("openingDisplayInfos.plist")).toMap().contains("updatetime"));
    const QJsonObject sent =
        parseJsonObject(server.last("/api/appinit/appupdate").param("params").toUtf8()).value_or(QJsonObject());
    EXPECT_EQ(sent["selfad"].toObject()["updatetime"], "3");
    EXPECT_EQ(server.last("/api/appinit/appupdate").param("platform"), "iOS");
    EXPECT_EQ(server.last("/api/appinit/appupdate").param("wh"), "750x1334");
}

TEST(OpeningDisplay, TheFirstListIsKeptWholeButDeletedEntriesAreNeverFetched) {
    TestServer server;
    Clock::setNow(QDateTime::currentDateTime());
    QJsonObject deleted = entry("deleted", "1", server.url("/operations/gift.png"));
    deleted["state"] = 3;
    const QJsonObject added = entry("added", "1", server.url("/operations/gift.png"));
    // An id that is no text names no picture file.
    QJsonObject numbered = entry("", "1", server.url("/operations/gift.png"));
    numbered["id"] = 7;
    server.site()->store().put("openingDisplay", "selfad",
                               {{"updatetime", "1"}, {"infos", QJsonArray{deleted, added, numbered}}});
    PLVOpeningDisplayManager& manager = PLVOpeningDisplayManager::sharedInstance();
    ASSERT_TRUE(waitWithoutTime([&] { return QFile::exists(pictureOf(added)); }));
    EXPECT_EQ(storedIds(), QStringList({"deleted", "added", "7"}));
    EXPECT_FALSE(QFile::exists(pictureOf(deleted)));
    ASSERT_TRUE(manager.displayResourceModel() && manager.displayResourceModel()->infos);
    EXPECT_EQ(manager.getImage(manager.displayResourceModel()->infos->at(2)), QString());
}

} // namespace pelio::test
