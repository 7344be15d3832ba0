#include "Modules/Purchase/Monthly/PLVMonthlyBuyViewController.h"

#include <gtest/gtest.h>

namespace pelio::test {
namespace {

// The yuan price that a recharge for a package sends, and by which the product is found.
TEST(MonthlyPay, TheYuanPriceKeepsTwoDecimalsOnlyWhenItHasTenths) {
    for (const auto& [money, text] : {std::pair{6.0, "6"},
                                      {6.5, "6.50"},
                                      {6.99, "6.99"},
                                      {6.04, "6"},
                                      {19.9, "19.90"},
                                      {108.0, "108"},
                                      {0.1, "0.10"}})
        EXPECT_EQ(PLVMonthlyBuyViewController::yuanText(money), text) << money;
}

// An owner that gets a number takes only the thirteen results as one.
TEST(MonthlyPay, AResultIsBuiltOnlyFromZeroToTwelve) {
    for (const qint64 raw : {-1LL, 13LL, 100LL})
        EXPECT_FALSE(monthlyBuyResultFromRaw(raw)) << raw;
    for (const auto& [raw, result] : {std::pair{0LL, PLVMonthlyBuyResult::Success},
                                      {10LL, PLVMonthlyBuyResult::ClearCouponAndSelect},
                                      {11LL, PLVMonthlyBuyResult::CloseAndReload},
                                      {12LL, PLVMonthlyBuyResult::SelectRechargeMethod}})
        EXPECT_EQ(monthlyBuyResultFromRaw(raw), result) << raw;
    EXPECT_EQ(static_cast<int>(*monthlyBuyResultFromRaw(5)), 5) << "an unnamed value is still a result";
}

} // namespace
} // namespace pelio::test
