/*
 * Checks the helpers that turn stored or received values into usable ones: encrypted text, loosely
 * typed JSON, sizes for display and account names. The tests feed fixed inputs to these functions
 * and share no state.
 */
#include "CommonLibs/Utilities/Json.h"
#include "CommonLibs/Utilities/PLVCommonUtil.h"
#include "CommonLibs/Utilities/PLVCommonUtility.h"
#include "CommonLibs/Utilities/Scrambler.h"
#include "CommonLibs/Utilities/Text.h"
#include "support/TestSupport.h"

namespace pelio::test {
namespace {

TEST(Scrambler, SpeaksTheDocumentedFormatAndRefusesDamage) {
    const QString key = QString("0123456789abcdef").repeated(4);
    // Made with `openssl enc -aes-256-cbc`.
    const QByteArray known = QByteArray::fromHex("ff000102030405060708090a0b0c0d0e0fe69664a3fe2769f4caa40a71fc04fc79");
    EXPECT_EQ(Scrambler::unscramble(known, key), "Hello");

    const QByteArray fresh = Scrambler::scramble("Hello", key).value();
    // Equal input must give different bytes, so a scrambled text can be checked by unscrambling
    // it, not by comparing it with a stored result.
    EXPECT_NE(fresh, Scrambler::scramble("Hello", key));
    EXPECT_EQ(Scrambler::unscramble(fresh, key), "Hello");

    // The known message has 33 bytes. first(17) takes away the last 16, a whole AES block, and the
    // other non-empty variants are one byte too short or too long.
    for (const QByteArray& damaged : {QByteArray(), known.first(17), known.chopped(1), known + 'x', known.sliced(1)})
        EXPECT_FALSE(Scrambler::unscramble(damaged, key));
}

TEST(LenientJson, ReadsAValueInAnyOfItsForms) {
    const struct {
        QJsonValue value;
        const char* text;
        qint64 integer;
        bool flag;
    } cases[] = {
        {200, "200", 200, true},      {" -3x", " -3x", -3, true},
        {"0", "0", 0, false},         {true, "1", 1, true},
        {"true", "true", 7, true},    {8.5, "8.5", 8, true},
        {QJsonValue(), "", 7, false}, {9007199254740993LL, "9007199254740993", 9007199254740993, true},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(jsonText(each.value), each.text);
        // The fallback 7 comes back for "true" and null, which have no leading number, while "
        // -3x" gives -3. The last case is 2^53 + 1, which a double cannot hold exactly.
        EXPECT_EQ(jsonInteger(each.value, 7), each.integer) << each.text;
        EXPECT_EQ(jsonBool(each.value), each.flag) << each.text;
    }
}

TEST(TextHelpers, SizesChangeUnitAtEachPowerOf1024) {
    // The unit is chosen before rounding: 1048575 is one byte short of 1M, so it is divided by
    // 1024 and 1023.999 prints as 1024.0K.
    const std::pair<qint64, const char*> cases[] = {{0, "未知大小"},      {1023, "1023B"},   {1536, "1.5K"},
                                                    {1048575, "1024.0K"}, {1048576, "1.0M"}, {1LL << 30, "1.0G"}};
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(sizeStr(bytes), text);
}

TEST(AccountNames, TheWholeTextMustBeANumberOrAnAddress) {
    EXPECT_TRUE(PLVCommonUtil::isTelNumber("13800138000"));
    for (const char* wrong : {"12345", "12345678901", "+8613800138000", "1380013800 "})
        EXPECT_FALSE(PLVCommonUtil::isTelNumber(wrong)) << wrong;

    EXPECT_TRUE(PLVCommonUtility::validateEmail("a.b+c@mail.example.org"));
    // The address with a final newline matters because $ in a regular expression also matches just
    // before one.
    for (const char* wrong : {"a@b", "x a@b.cn", "a@b.cn\n", "a@b.museum"})
        EXPECT_FALSE(PLVCommonUtility::validateEmail(wrong)) << wrong;
}

} // namespace
} // namespace pelio::test
