/*
 * Holds the colour and picture tables, day and night, of two display modes. The constructors only
 * fill in data; screens look the entries up by key through the base class, so a key must be
 * spelled the same here and where it is read.
 */
#include "Modules/Recharge/PLVRechargeDisplayMode.h"

namespace pelio {

// Both tables carry the same ten keys, so a switch of mode finds an entry for each. Two of them,
// discountMarkImage and shodouIcon, name pictures instead of colours, and a new key belongs in
// both tables.
PLVRechargeDisplayMode::PLVRechargeDisplayMode() {
    displayDictionaryDay = {
        {"contentViewBackgroundColor", "#f9f9fb"},    {"noticViewTextColor", "#999999"},
        {"collectionViewBorderColor", "#e2e2e2"},     {"cellBackgroundColor", "#ffffff"},
        {"priceLabelTextColor", "#989898"},           {"shudouLabelTextColor", "#00c58d"},
        {"discountLabelTextColor", "#f30034"},        {"discountMarkImage", "recharge_icon_discount"},
        {"shodouIcon", "recharge_icon_shudou_green"}, {"promptTextColor", "#b2b2b2"},
    };
    displayDictionaryNight = {
        {"contentViewBackgroundColor", "#262626"},
        {"noticViewTextColor", "#444444"},
        {"collectionViewBorderColor", "#444444"},
        {"cellBackgroundColor", "#323232"},
        {"priceLabelTextColor", "#666666"},
        {"shudouLabelTextColor", "#197e60"},
        {"discountLabelTextColor", "#d85672"},
        {"discountMarkImage", "recharge_icon_discount_night"},
        {"shodouIcon", "recharge_icon_shudou_green_night"},
        {"promptTextColor", "#666666"},
    };
}

// The nine keys match between day and night here too; promptLinkTextColor has the same value in
// both.
PLVRechargeMethodDisplayMode::PLVRechargeMethodDisplayMode() {
    displayDictionaryDay = {
        {"backgroundColor", "#f9f9fb"},          {"titleTextColor", "#666666"},
        {"seperatorLineColor", "#e2e2e2"},       {"cellLabelTextColor", "#333333"},
        {"cellBackgroundColor", "#ffffff"},      {"cellDetailLabelTextColor", "#f30034"},
        {"miguNoticeLabelTextColor", "#f30034"}, {"promptTextColor", "#b2b2b2"},
        {"promptLinkTextColor", "#499fff"},
    };
    displayDictionaryNight = {
        {"backgroundColor", "#262626"},          {"titleTextColor", "#b3b3b3"},
        {"seperatorLineColor", "#444444"},       {"cellLabelTextColor", "#b2b2b2"},
        {"cellBackgroundColor", "#333333"},      {"cellDetailLabelTextColor", "#d85672"},
        {"miguNoticeLabelTextColor", "#d85672"}, {"promptTextColor", "#666666"},
        {"promptLinkTextColor", "#499fff"},
    };
}

} // namespace pelio
