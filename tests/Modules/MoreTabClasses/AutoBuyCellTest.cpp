#include "CommonLibs/Models/PLVBookModel.h"
#include "Modules/MoreTabClasses/AutoBuy/PLVAutoBuySetCell.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Label.h"
#include "support/UiDriver.h"

namespace pelio {
namespace {

TEST(AutoBuyCell, BeansShowInTheirShortestFormWithAWholeNumberEndingInPointZero) {
    for (const auto& [beans, shown] : {std::pair{12.0F, "12.0"}, {0.1F, "0.1"}, {0.0F, "0.0"}, {7.35F, "7.35"}})
        EXPECT_EQ(PLVAutoBuySetCell::beansText(beans), shown);
}

TEST(AutoBuyCell, APartnerBookAfterAnOwnBookShowsOnlyItsNameCentred) {
    PLVAutoBuySetCell cell;
    auto own = std::make_shared<PLVBookModel>();
    own->bookName = "Own";
    own->chapterBuyNum = 3;
    cell.setBookModel(own);
    auto* chapters = ui::find<Label>("autoBuy.chapters", &cell);
    ASSERT_TRUE(chapters);
    EXPECT_EQ(chapters->text(), localized("StringAutoBuySetChapterNumber").replace('?', "3"));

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

} // namespace
} // namespace pelio
