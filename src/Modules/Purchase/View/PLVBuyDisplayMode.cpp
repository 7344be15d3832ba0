/*
 * Fills the day and night dictionaries from which the purchase panels look up colours and picture
 * names. Each constructor passes one table to fill, which writes a row's key into both
 * dictionaries. Readers ask for a key by its exact text, so a key must be renamed together with
 * the places that use it, odd spellings included.
 */
#include "Modules/Purchase/View/PLVBuyDisplayMode.h"

namespace pelio {
namespace {

// One table row: a key with its day and night value, either a colour or a picture name. The
// pointers refer to string literals, which last as long as the program.
struct Entry {
    const char* key;
    const char* day;
    const char* night;
};

// Writing both dictionaries from one row keeps their keys equal, so a key found by day is also
// found by night. A value that does not change with the mode still has to be given twice.
void fill(PLVBaseDisplayMode& mode, std::initializer_list<Entry> entries) {
    for (const Entry& entry : entries) {
        mode.displayDictionaryDay.insert(entry.key, entry.day);
        mode.displayDictionaryNight.insert(entry.key, entry.night);
    }
}

} // namespace

// The confirm button, the total price and the auto-buy switch use the same green pair, #00c98d and
// #197e60, under separate keys. Changing one of them does not change the others.
PLVBuyDisplayMode::PLVBuyDisplayMode() {
    fill(*this, {
                    {"backgroundColor", "#f9f9fb", "#262626"},
                    {"seperatorLineColor", "#e2e2e2", "#444444"},
                    {"cellLeftLabelColor", "#333333", "#b2b2b2"},
                    {"cellRightLabelColor", "#b2b2b2", "#666666"},
                    {"cellBackgroundColor", "#ffffff", "#333333"},
                    {"noBeanTipColor", "#ffffff", "#d85672"},
                    {"chapterCountColor", "#323232", "#b2b2b2"},
                    {"chapterRecommendBackGroundColor", "#70a7e3", "#70a7e3"},
                    {"chapterRecommendTitleColor", "#ffffff", "#70a7e3"},
                    {"noBeanTipBorderBackgroundColor", "#f30034", "#d85672"},
                    {"autoBuySwitchBackgroundColor", "#00c98d", "#197e60"},
                    {"autoBuySwitchThumbImage", "buyview_autoBuySwith_thumb", "buyview_autoBuySwith_thumb_dark"},
                    {"buyBtnTitleColor", "#ffffff", "#ffffff"},
                    {"buyBtnBackGroundColor", "#00c98d", "#197e60"},
                    {"buyBtnBackGroundColorDisabled", "#e2e2e2", "#333333"},
                    {"sumPriceColor", "#00c98d", "#197e60"},
                    {"sumPriceViewBackgroundColor", "#f9f9fb", "#2b2b2b"},
                    {"refreshImageName", "buyView_refreshIcon", "buyView_refreshIcon_dark"},
                    {"bookcoverEdgeImageName", "buyView_book_border", "buyView_book_border_night"},
                    {"bookcoverEdgeShadeImage", "batchBuy_bookcover_shade", "batchBuy_bookcover_shade_dark"},
                    {"cellMoreArrow", "more_cell_arrow", "more_cell_arrow_night"},
                    {"cellMoreArrowWhite", "more_cell_whitearrow", "more_cell_whitearrow_night"},
                });
}

// By night batchCellTopBottomSepratorLine equals batchViewBackground, #2b2b2b, so the outer lines
// blend into the ground while the inner ones stay visible. A new night ground needs both values
// changed.
PLVBatchSelectDisplayMode::PLVBatchSelectDisplayMode() {
    fill(*this, {
                    {"batchCellDiscountText", "#ffffff", "#ffc873"},
                    {"batchCellDiscountMark", "#ffc873", "#ffc873"},
                    {"batchCellChapterCountText", "#333333", "#b2b2b2"},
                    {"batchCellPriceText", "#b2b2b2", "#666666"},
                    {"batchCellBackground", "#ffffff", "#333333"},
                    {"batchCellSepratorLine", "#e2e2e2", "#444444"},
                    {"batchCellTopBottomSepratorLine", "#e2e2e2", "#2b2b2b"},
                    {"batchViewBackground", "#f9f9fb", "#2b2b2b"},
                    {"batchNoticeText", "#333333", "#b2b2b2"},
                });
}

// Colours and picture names share one table here. The coupon chooser reads couponNone as a picture
// name and couponViewBackground and noneCouponText as colours, so the kind of value under a key
// must not change. The outer lines match the night ground, as in the batch table.
PLVCouponSelectDisplayMode::PLVCouponSelectDisplayMode() {
    fill(*this, {
                    {"couponViewBackground", "#f9f9fb", "#2b2b2b"},
                    {"couponCellBackground", "#ffffff", "#333333"},
                    {"couponCellUnitText", "#333333", "#b2b2b2"},
                    {"couponCellInfoText", "#b2b2b2", "#666666"},
                    {"couponCellSepratorLine", "#e2e2e2", "#444444"},
                    {"couponCellTopBottomSepratorLine", "#e2e2e2", "#2b2b2b"},
                    {"couponCellMarkImage", "coupon_mark", "coupon_mark_night"},
                    {"couponCellSelectedImage", "batch_selected", "batch_selected"},
                    {"couponNone", "coupon_none", "coupon_none_night"},
                    {"noneCouponText", "#cccccc", "#cccccc"},
                });
}

} // namespace pelio
