/*
 * Loads one library that is present and one that is not, each twice, and checks that the second
 * answer matches the first, that an unknown function comes back as null and that the error text
 * names the file.
 */
#include "engine/util/LateLibrary.h"

#include <gtest/gtest.h>
#include <zlib.h>

using eko::LateLibrary;

TEST(LateLibrary, GivesTheFunctionsOfALibraryThatLoadsAndSaysWhyOneDoesNot) {
    LateLibrary present("libz.so.1");
    ASSERT_TRUE(present.load());
    EXPECT_TRUE(present.load());
    EXPECT_EQ(present.error(), "");
    const auto version = present.function<decltype(&zlibVersion)>("zlibVersion");
    ASSERT_NE(version, nullptr);
    EXPECT_STREQ(version(), zlibVersion());
    EXPECT_EQ(present.function<void (*)()>("no_such_function"), nullptr);

    LateLibrary absent("libno-such-library.so.9");
    EXPECT_FALSE(absent.load());
    EXPECT_FALSE(absent.load());
    EXPECT_NE(absent.error().find("libno-such-library.so.9 could not be loaded"), std::string::npos);
    EXPECT_EQ(absent.function<void (*)()>("anything"), nullptr);
}
