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

} // namespace
} // namespace pelio::test
