/*
 * Runs a table of passwords through passwordProblem and compares the text key it returns; an empty
 * key means the password is accepted.
 */
#include "Modules/Account/AccountForms.h"

#include <gtest/gtest.h>

namespace pelio {
namespace {

TEST(AccountForms, APasswordMustSurviveTheTrimmingOfALogin) {
    // Accepted lengths run from 6 to 16. A plain space is refused even inside and a tab only at an
    // end.
    const std::pair<QString, QString> cases[] = {
        {"", "StringLoginPasswordNilError"},
        {"abc12", "StringReginsterPasswordLendthError"},
        {"abc123", ""},
        {QString(16, u'a'), ""},
        {QString(17, u'a'), "StringReginsterPasswordLendthMaxError"},
        // A character outside the basic plane counts twice.
        {"abc\U0001F600d", ""},
        {"ab\U0001F600", "StringReginsterPasswordLendthError"},
        {"abc 123", "StringReginsterPasswordSpaceError"},
        {"ab\tc123", ""},
        {"\tabc123", "StringReginsterPasswordSpaceError"},
        {"abc123\u3000", "StringReginsterPasswordSpaceError"},
    };
    for (const auto& [password, problem] : cases)
        EXPECT_EQ(passwordProblem(password), problem) << password.toStdString();
}

} // namespace
} // namespace pelio
