/*
 * Fills an auto-buy cell with books and checks its labels, its layout and what a tap on its button
 * tells the delegate. The label texts come from localized templates in which ? and ! stand for the
 * numbers. The labels and the button are looked up by name or shown text inside the cell, so the
 * expected texts follow the current language except where a test sets one.
 */
#include "CommonLibs/Models/PLVBookModel.h"
#include "Modules/MoreTabClasses/AutoBuy/PLVAutoBuySetCell.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Label.h"
#include "Shared/Pop/PLVPopSpringButton.h"
#include "support/UiDriver.h"

namespace pelio {
namespace {

TEST(AutoBuyCell, BeansShowInTheirShortestFormWithAWholeNumberEndingInPointZero) {
    // 7.35F has no exact binary form; widened to double it would read about 7.3499999. The text
    // has to be the shortest one that still gives the same float, and a whole number keeps its .0.
    for (const auto& [beans, shown] : {std::pair{12.0F, "12.0"}, {0.1F, "0.1"}, {0.0F, "0.0"}, {7.35F, "7.35"}})
        EXPECT_EQ(PLVAutoBuySetCell::beansText(beans), shown);
}

TEST(AutoBuyCell, APartnerBookAfterAnOwnBookShowsOnlyItsNameCentred) {
    // One cell takes both books in turn, so texts left over from the first would show up in the
    // checks of the second.
    PLVAutoBuySetCell cell;
    auto own = std::make_shared<PLVBookModel>();
    own->bookName = "Own";
    own->chapterBuyNum = 3;
    cell.setBookModel(own);
    auto* chapters = ui::find<Label>("autoBuy.chapters", &cell);
    ASSERT_TRUE(chapters);
    EXPECT_EQ(chapters->text(), localized("StringAutoBuySetChapterNumber").replace('?', "3"));

    // The copy keeps the chapter count of 3, so the empty label below is due to the book's source
    // and not to a missing number.
    auto partner = std::make_shared<PLVBookModel>(*own);
    partner->bookName = "Partner";
    partner->bookSource = BookSource::Partner;
    cell.setBookModel(partner);
    EXPECT_EQ(chapters->text(), "");
    EXPECT_EQ(ui::find<Label>("autoBuy.price", &cell)->text(), "");
    auto* name = ui::find<Label>("Partner", &cell);
    ASSERT_TRUE(name);
    EXPECT_DOUBLE_EQ(name->frame().center().y(), PLVAutoBuySetCell::kRowHeight / 2);
}

TEST(AutoBuyCell, FillsEveryMarkOfItsTextsAndHandsTheBookToTheCloseTap) {
    struct Closer : PLVAutoBuySetCellDelegate {
        void autoBuyCloseAction(const BookPtr& book) override { closed << book; }
        BookList closed;
    };
    PLVAutoBuySetCell cell;
    auto book = std::make_shared<PLVBookModel>();
    book->chapterBuyNum = 7;
    book->sdou = 12;
    book->sTicketDou = 0.5F;
    cell.setBookModel(book);
    const QString chapters = localized("StringAutoBuySetChapterNumber");
    const QString price = localized("StringAutoBuySetPriceNumber");
    EXPECT_EQ(ui::find<Label>("autoBuy.chapters", &cell)->text(), QString(chapters).replace('?', "7"));
    // The ? takes sdou and the ! takes sTicketDou, both in the beans form, so 12 appears as 12.0.
    EXPECT_EQ(ui::find<Label>("autoBuy.price", &cell)->text(), QString(price).replace('?', "12.0").replace('!', "0.5"));
    EXPECT_FALSE(ui::find<Label>("autoBuy.price", &cell)->text().contains(u'?'));

    auto* close = ui::find<PLVPopSpringButton>("autoBuy.close", &cell);
    ASSERT_TRUE(close);
    EXPECT_EQ(close->title(), localized("StringAutoBuySetOff"));
    EXPECT_EQ(close->frame(), QRectF(cell.width() - 54 - 15, (PLVAutoBuySetCell::kRowHeight - 26) / 2, 54, 26));
    // The click must do nothing without a delegate, and it must not be kept for later: the list at
    // the end holds the book once, from the second click.
    emit close->clicked(); // no delegate: nothing to tell
    Closer closer;
    cell.setDelegate(&closer);
    emit close->clicked();
    EXPECT_EQ(closer.closed, BookList{book});
}

// The button turns the book's automatic buying off, and says so in each language within its width.
TEST(AutoBuyCell, TheButtonSaysOffInEachLanguage) {
    for (const auto& [language, title] : {std::pair{Language::Chinese, "关闭"}, std::pair{Language::English, "Off"}}) {
        setLanguage(language);
        PLVAutoBuySetCell cell;
        auto* off = ui::find<PLVPopSpringButton>("autoBuy.close", &cell);
        ASSERT_TRUE(off);
        EXPECT_EQ(off->title(), QString::fromUtf8(title));
        // Compares the width the title asks for with the button's own, so a longer translation
        // that would be cut off fails here.
        EXPECT_LE(off->titleLabel()->sizeThatFits(off->size()).width(), off->width());
    }
}

} // namespace
} // namespace pelio
