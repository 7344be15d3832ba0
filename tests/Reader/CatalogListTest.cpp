#include "Content/ReaderData/EKODataManager.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/TableView.h"
#include "Reader/Catalog/EKOCatalogTableViewCell.h"
#include "Reader/Catalog/NVKCatalogTableViewController.h"
#include "Reader/Catalog/NVKMenuPanelController.h"
#include "Reader/Theme/EKOThemeManager.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

namespace pelio {
namespace {

using test::step;
using Type = EKOCatalogTableViewCell::Type;
using EdgeStatus = NVKCatalogTableViewController::EdgeStatus;

// A catalogue in memory, with the pages that the anchors of a local book's chapter lie on.
struct Catalogue : EKODataManagerDelegate {
    qint64 getCatalogItemCount() override { return items.size(); }
    std::optional<EKOCatalogItem> getCatalogItemByIndex(qint64 row) override {
        return row >= 0 && row < items.size() ? std::optional(items[row]) : std::nullopt;
    }
    qint64 getPageIndexForChapter(qint64, const QString& uri) override { return anchorPages.value(uri, -1); }

    QList<EKOCatalogItem> items;
    QMap<QString, qint64> anchorPages;
};

class CatalogList : public testing::Test {
protected:
    void SetUp() override {
        theme.loadThemeStyleConfig();
        hub().setDataSource(&catalogue);
        hub().readingBook = std::make_shared<EKOBookItem>();
    }

    void TearDown() override {
        hub().clear();
        hub().setDataSource(nullptr);
    }

    static EKODataManager& hub() { return EKODataManager::sharedInstance(); }

    void showList(NVKCatalogTableViewController::Actions actions = {}) {
        auto* host = new ViewController;
        list = new NVKCatalogTableViewController(theme, std::move(actions));
        host->addChild(list);
        ui::show(host);
        list->view()->setFrame({0, 0, 320, 568});
        host->view()->addSubview(list->view());
    }

    void readAt(qint64 chapterIndex, qint64 startCatalogIndex, qint64 pageIndex, qint64 chapterID = 0) {
        auto chapter = std::make_shared<EKOChapterItem>();
        chapter->chapterIndex = chapterIndex;
        chapter->chapterID = chapterID;
        chapter->startCatalogIndex = startCatalogIndex;
        hub().readingChapter = chapter;
        hub().readingProgress = std::make_shared<EKOReadingProgress>();
        hub().readingProgress->pageIndex = pageIndex;
    }

    void reload() {
        list->reloadData();
        step(50ms);
    }

    TableView& table() const { return static_cast<TableView&>(*list->view()); }
    EKOCatalogTableViewCell* cell(int row) const {
        return static_cast<EKOCatalogTableViewCell*>(table().cellAt({0, row}));
    }
    int currentRow() const {
        int found = -1;
        for (int row = 0; row < table().numberOfRows(0); ++row) {
            if (cell(row) && cell(row)->cellType() == Type::Current)
                found = found == -1 ? row : -2;
        }
        return found;
    }

    EKOThemeManager theme{resourcePath("readerSkin")};
    Catalogue catalogue;
    NVKCatalogTableViewController* list = nullptr;
};

// Ten entries: a local book's second chapter has anchors on its pages 1, 3 and 8 after its own entry.
void fillWithAnchors(Catalogue& catalogue) {
    const struct {
        qint64 chapterIndex;
        QString uri;
    } entries[] = {{0, ""}, {1, "one.html"}, {1, "one.html#a"}, {1, "one.html#b"}, {1, "one.html#c"},
                   {2, ""}, {3, ""},         {4, ""},           {5, ""},           {6, ""}};
    for (const auto& [chapterIndex, uri] : entries)
        catalogue.items.append({.displayName = QString("Entry %1").arg(catalogue.items.size()),
                                .chapterIndex = chapterIndex,
                                .chapterID = chapterIndex + 100,
                                .uri = uri});
    catalogue.anchorPages = {{"one.html", 0}, {"one.html#a", 1}, {"one.html#b", 3}, {"one.html#c", 8}};
}

TEST_F(CatalogList, MarksTheEntryBeingReadInEitherOrder) {
    fillWithAnchors(catalogue);
    showList();
    const struct {
        qint64 chapterIndex, startCatalogIndex, pageIndex, chapterID;
        bool localBook;
        int current;
    } cases[] = {
        {1, 1, 5, 101, true, 3},   // the deepest anchor already reached
        {1, 1, 9, 101, true, 4},   //
        {1, 1, 0, 101, true, 1},   // at the chapter's first page, its own entry
        {1, 1, 5, 101, false, 1},  // only a local book has anchors
        {6, 40, 0, 106, false, 9}, // beyond the catalogue: the last entry
        {3, -1, 0, 103, false, 6}, // no start given: the first entry of the chapter's id
        {3, -1, 0, 999, false, 0}, // and none of that id: the first entry
    };
    for (const auto& [chapterIndex, start, page, chapterID, localBook, current] : cases) {
        SCOPED_TRACE(testing::Message() << start << " page " << page << " chapter " << chapterID);
        hub().readingBook->options = localBook ? kLocalBookOptions : EKOBookOptions();
        readAt(chapterIndex, start, page, chapterID);
        for (const bool ascending : {true, false}) {
            list->setIsAscending(ascending);
            reload();
            EXPECT_EQ(currentRow(), ascending ? current : 9 - current) << ascending;
            EXPECT_EQ(ui::find<Label>(cell(0))->text(), ascending ? "Entry 0" : "Entry 9");
        }
    }

    hub().readingChapter = nullptr;
    list->setIsAscending(true);
    reload();
    EXPECT_EQ(currentRow(), 0) << "without a chapter the first entry is current";
}

// Titles step in by nesting level, down to the fourth; a lock shows only on what must still be paid for.
TEST_F(CatalogList, IndentsByLevelAndLocksOnlyWhatMustBePaidFor) {
    const struct {
        qint64 level;
        bool mustPay, downloaded;
        double left;
        bool lock;
        Type type;
    } rows[] = {
        {0, false, true, 15, false, Type::Downloaded},
        {1, true, false, 15, true, Type::NotDownloaded},
        {7, true, true, 60, false, Type::Downloaded},
        {2, false, false, 30, false, Type::NotDownloaded},
    };
    for (const auto& row : rows)
        catalogue.items.append(
            {.displayName = "Entry", .level = row.level, .shouldUserPay = row.mustPay, .isDownloaded = row.downloaded});
    readAt(0, 3, 0);
    showList();

    for (const bool hidesLocks : {false, true}) {
        list->setHideLockIcon(hidesLocks);
        reload();
        for (int index = 0; index < 4; ++index) {
            SCOPED_TRACE(testing::Message() << "row " << index << " locks hidden " << hidesLocks);
            const auto& row = rows[index];
            const auto* title = ui::find<Label>(cell(index));
            EXPECT_EQ(title->frame(), QRectF(row.left, 0, 320 - 47 - row.left, 49));
            // Only a lock that shows is found.
            const QList<View*> locks =
                ui::findAll([](View* view) { return view->objectName() == "catalog.lock"; }, cell(index));
            EXPECT_EQ(locks.size(), row.lock && !hidesLocks ? 1 : 0);
            for (const View* lock : locks)
                EXPECT_EQ(lock->frame(), QRectF(283, 13.5, 22, 22));
            EXPECT_EQ(cell(index)->cellType(), index == 3 ? Type::Current : row.type);
        }
    }

    // The list reports nothing to a panel that does not listen, and still marks the row chosen.
    ui::tapAt(cell(0)->screenFrame().center());
    step(500ms);
    EXPECT_EQ(cell(0)->cellType(), Type::Current);
}

// Each edge is reported as reached or left once; moving about in the middle of a long list then reports no change.
TEST_F(CatalogList, ReportsEachEdgeOnlyWhenItIsReachedOrLeft) {
    for (int index = 0; index < 60; ++index)
        catalogue.items.append({.displayName = QString("Entry %1").arg(index)});
    readAt(0, 0, 0);
    QList<std::pair<EdgeStatus, EdgeStatus>> heard;
    showList({.scrollStatus = [&heard](EdgeStatus top, EdgeStatus bottom) { heard.append({top, bottom}); }});
    list->reloadData();
    ASSERT_FALSE(heard.isEmpty());
    EXPECT_EQ(heard.last(), std::pair(EdgeStatus::Reached, EdgeStatus::Left));

    const auto scrollTo = [&](double y) {
        heard.clear();
        table().setContentOffset({0, y});
        ASSERT_FALSE(heard.isEmpty()) << y;
    };
    scrollTo(500);
    EXPECT_EQ(heard.last(), std::pair(EdgeStatus::Left, EdgeStatus::Unchanged));
    scrollTo(900);
    EXPECT_EQ(heard.last(), std::pair(EdgeStatus::Unchanged, EdgeStatus::Unchanged));
    scrollTo(table().contentSize().height() - 568);
    EXPECT_EQ(heard.last(), std::pair(EdgeStatus::Unchanged, EdgeStatus::Reached));
    scrollTo(4);
    EXPECT_EQ(heard.last(), std::pair(EdgeStatus::Reached, EdgeStatus::Left));
}

// The panel makes its download button for an open book. Shown, faded in and asked to download after a purchase
// before any book was open, it does all that without one.
TEST(CataloguePanel, WithoutAnOpenBookItShowsAndTakesADownloadRequestWithoutAButton) {
    ASSERT_FALSE(EKODataManager::sharedInstance().readingBook);
    EKOThemeManager theme(resourcePath("readerSkin"));
    theme.loadThemeStyleConfig();
    auto* host = new ViewController;
    auto* panel = new NVKMenuPanelController(theme, {});
    host->addChild(panel);
    ui::show(host);

    panel->downloadBuyWifiAutoDownload();
    host->view()->addSubview(panel->view());
    step(1s);
    EXPECT_TRUE(ui::isShown("catalog"));
    EXPECT_NEAR(panel->sideMaskView()->alpha(), 0.37, 0.01) << "the fade ran to its end";
    panel->downloadBuyWifiAutoDownload();
    EXPECT_FALSE(ui::find("catalog.download"));
}

} // namespace
} // namespace pelio
