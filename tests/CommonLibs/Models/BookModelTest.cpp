#include "CommonLibs/Models/ContentPorts.h"
#include "Platform/System/Port.h"
#include "support/CoreBooks.h"
#include "support/TestSupport.h"

namespace pelio::test {
namespace {

QJsonObject chapter(int id, bool isBuy = false) {
    return {{"chapterId", QString::number(id)},
            {"chapterName", "第一章起"},
            {"chapterOrdid", id},
            {"payStatus", 3},
            {"chapterPrice", 1.5},
            {"wordCount", 9},
            {"chapterUpdateTime", 77},
            {"isBuy", isBuy}};
}

QJsonObject volume(const QString& id, const QJsonArray& chapters) {
    return {{"volumeId", id}, {"volumeName", "卷"}, {"volumeOrder", 1}, {"volumeList", chapters}};
}

BookPtr fetched(const QJsonArray& volumes, const QJsonObject& changes = {}) {
    QJsonObject data{{"bookId", "7"},      {"bookName", "B"},       {"authorName", "A"}, {"chapterNum", 2},
                     {"imgUrl", ""},       {"hide", false},         {"coverIsOpen", 1},  {"readIsOpen", true},
                     {"anyUpTime", 10},    {"wordCount", 1},        {"updateType", 1},   {"state", 1},
                     {"lastInsTime", 10},  {"payMode", 3},          {"contentUrl", "u"}, {"isBuy", false},
                     {"isMonthlyBook", 0}, {"chapterList", volumes}};
    for (const QString& key : changes.keys())
        data[key] = changes[key];
    return PLVBookModel::fromJsonData({{"data", data}});
}

// "v" for a volume, "*" behind the first chapter of one.
QString outline(const PLVBookModel& book) {
    QStringList rows;
    for (const PLVChapterModel& entry : book.catalog().entries())
        rows.append(entry.isVolume() ? "v" : entry.chapterId + (entry.isFirstChildInVol() ? "*" : ""));
    return rows.join(' ');
}

struct ChapterWrites : ChapterListStore {
    ChapterWrites() { connectPort<ChapterListStore>(this); }
    void storeChapterList(const PLVBookModel&) override { writes.append("all"); }
    void storeChangedChapters(const QList<PLVChapterModel>& chapters, const PLVBookModel&) override {
        for (const PLVChapterModel& chapter : chapters)
            writes.append(chapter.isVerified() ? chapter.chapterId : "unverified");
    }
    QStringList writes;
};

TEST(BookModel, ReadsACatalogueAndSkipsWhatIsMalformed) {
    QJsonObject withoutId = chapter(9);
    withoutId.remove("chapterId");
    QJsonObject pricedBelowZero = chapter(8);
    pricedBelowZero["chapterPrice"] = -1.5;
    const BookPtr book = fetched({volume("101", {withoutId, chapter(1), "junk", pricedBelowZero, chapter(2)}),
                                  QJsonObject{{"volumeId", 5}}, volume("102", {chapter(3)})},
                                 {{"isMonthlyBook", true}, {"state", 7}});
    ASSERT_TRUE(book);
    EXPECT_EQ(outline(*book), "v 1* 2 v 3*");
    EXPECT_EQ(book->bookOpts.toInt(), 0xC);
    EXPECT_EQ(book->bookState, BookState::Finished);
    EXPECT_EQ(book->catalogItemCount(), 5);
    EXPECT_EQ(book->getChapterModelByID(3)->chapterIndex, 2);
    EXPECT_EQ(book->getChapterModelByID(3)->contentURL(), "_7_3_77_1_0.xml");
    EXPECT_EQ(book->getChapterModelByCatalogIndex(1, false)->chapterId, "102");
    EXPECT_FALSE(book->getChapterModelByCatalogIndex(5, true));

    EXPECT_EQ(fetched({volume("101", {chapter(1)})})->getChapterModelByCatalogIndex(0, true)->chapterId, "1");
    EXPECT_FALSE(fetched({}, {{"readIsOpen", false}})->canRead());
    EXPECT_FALSE(fetched({}, {{"chapterNum", "2"}}));
}

TEST(BookModel, PartsTheNumberingFromTheTitle) {
    const std::pair<const char*, const char*> cases[] = {{"第十二章风起", "第十二章 风起"},
                                                         {"第3回雨", "第3回 雨"},
                                                         {"第一章 已空", "第一章 已空"},
                                                         {"第一章", "第一章"},
                                                         {"第章名", "第章名"},
                                                         {"第12345678901234章长", "第12345678901234章长"}};
    for (const auto& [name, shown] : cases)
        EXPECT_EQ(PLVChapterModel::volume("1", name, 1).trimmedName(), shown);
}

TEST(BookModel, NoticesABoughtFlagSetByHand) {
    const BookPtr book = fetched({volume("101", {chapter(1)})});
    const QString row = book->getChapterModelByID(1)->getJsonString();
    EXPECT_TRUE(PLVChapterModel::fromJsonString(row)->isVerified());
    EXPECT_FALSE(PLVChapterModel::fromJsonString(QString(row).replace("false", "true"))->isVerified());

    QJsonObject stored = book->toDBJson();
    EXPECT_EQ(PLVBookModel::fromDBJson(stored)->toDBJson(), stored);
    stored["isBuy"] = true;
    EXPECT_FALSE(PLVBookModel::fromDBJson(stored)->isBuy);
    EXPECT_EQ(PLVBookModel::fromDBJson(stored)->updateStatus, UpdateStatus::FetchWhole);
}

TEST(BookModel, AnIncrementalMergeGoesOnWithTheLastVolume) {
    const BookPtr more = fetched({volume("101", {chapter(2, true), chapter(3)}), volume("102", {chapter(4)})});

    const BookPtr book = fetched({volume("101", {chapter(1), chapter(2)})});
    PLVBookModel fromTable = *book;
    fromTable.initEmptyChapters();
    for (int id : {1, 2})
        fromTable.addChapterModel(*book->getChapterModelByID(id));

    book->badgeNumber = 2;
    book->updateStatus = UpdateStatus::NewChapters;
    book->updateDataWithNewChapterList(*more, true);
    EXPECT_EQ(outline(*book), "v 1* 2 3 v 4*");
    EXPECT_TRUE(book->getChapterModelByIndex(1)->isBuy);
    EXPECT_TRUE(book->hasOfflineCatalog());
    EXPECT_EQ(book->badgeNumber, 0);

    fromTable.updateDataWithNewChapterList(*more, true);
    EXPECT_EQ(outline(fromTable), "1* 2 3 v 4*");
    book->updateDataWithNewChapterList(*more, false);
    EXPECT_EQ(outline(*book), "v 2* 3 v 4*");
}

TEST(BookModel, RewritesOnlyTheChaptersThatAPurchaseOrARefreshChanged) {
    ChapterWrites table;
    const BookPtr book = fetched({volume("101", {chapter(1), chapter(2), chapter(3)})});

    book->setIsBuyForChaptersAndAutoSave({"2", "404"});
    EXPECT_EQ(std::exchange(table.writes, {}), QStringList{"2"});
    EXPECT_FALSE(book->isBuy);

    const QJsonArray volumes{volume("101", {chapter(1), chapter(2, true), chapter(3, true)})};
    book->updateBookAndChapterData(*fetched(volumes, {{"isMonthlyBook", true}}), true);
    EXPECT_EQ(std::exchange(table.writes, {}), QStringList{"3"});
    EXPECT_TRUE(book->clientOpts.testFlag(BookClientOption::MonthlyChanged));

    book->updateBookAndChapterData(*fetched(volumes, {{"anyUpTime", 11}, {"payMode", 1}}), true);
    EXPECT_EQ(std::exchange(table.writes, {}), QStringList{"all"});

    book->setIsBuyForChaptersAndAutoSave();
    EXPECT_EQ(table.writes, QStringList{"1"});
    EXPECT_TRUE(book->isBuy && book->doVerification(false));
}

} // namespace
} // namespace pelio::test
