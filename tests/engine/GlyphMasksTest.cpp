#include "ReaderSetup.h"
#include "engine/fonts/Face.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

using eko::LruCache;

TEST(LruCache, DropsTheLeastRecentlyUsedPastItsCostAndKeepsTheNewest) {
    LruCache<std::string, int> cache(10);
    cache.insert("a", 1, 4);
    cache.insert("b", 2, 4);
    ASSERT_EQ(cache.find("a"), 1); // "b" is now the least recently used
    cache.insert("c", 3, 4);
    EXPECT_EQ(cache.find("b"), std::nullopt);
    EXPECT_EQ(cache.find("a"), 1);
    EXPECT_EQ(cache.find("c"), 3);
    EXPECT_EQ(cache.cost(), 8u);

    // Replacing a key counts its new cost alone.
    cache.insert("a", 5, 6);
    EXPECT_EQ(cache.find("a"), 5);
    EXPECT_EQ(cache.cost(), 10u);

    // What costs more than the whole budget is still kept, alone.
    cache.insert("huge", 9, 50);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.find("huge"), 9);
}

// Hours of reading draw thousands of characters at several sizes; the masks stay within their budget however many
// were drawn, and those drawn last are still at hand.
TEST(GlyphMasks, StayWithinTheirBudgetAndKeepTheMostRecentlyDrawn) {
    const auto face = eko::Face::load(kBuiltInFont, eko::Face::kPreferredFace);
    ASSERT_NE(face, nullptr);
    const auto request = [&](char32_t character, float size) {
        return face->mask({face->glyphFor(character), size, 0, false, false});
    };

    const auto first = request(U'一', 60);
    std::shared_ptr<const eko::GlyphMask> lastDrawn;
    size_t drawn = 0;
    for (const float size : {60.f, 61.f, 62.f}) {
        for (char32_t character = U'一'; character < U'一' + 1800; ++character) {
            lastDrawn = request(character, size);
            drawn += lastDrawn->words.size() * sizeof(uint32_t);
        }
    }
    ASSERT_GT(drawn, 2 * eko::GlyphMasks::kMaxBytes);
    EXPECT_LE(eko::GlyphMasks::shared().bytes(), eko::GlyphMasks::kMaxBytes);

    EXPECT_EQ(request(U'一' + 1799, 62), lastDrawn);
    EXPECT_NE(request(U'一', 60), first);
    // The same glyph drawn anew is the same picture.
    EXPECT_EQ(request(U'一', 60)->words, first->words);
}

// Resident kilobytes of each mapping of the file, by its start.
std::map<std::string, long> residentMappingsOf(const std::string& path) {
    std::map<std::string, long> mappings;
    std::ifstream smaps("/proc/self/smaps");
    std::string line, current;
    while (std::getline(smaps, line)) {
        std::istringstream fields(line);
        std::string first, second, rest;
        fields >> first >> second;
        if (first.find('-') != std::string::npos && first.back() != ':') {
            std::getline(fields, rest);
            current = rest.find(path) != std::string::npos ? first : std::string();
        } else if (first == "Rss:" && !current.empty()) {
            mappings[current] += std::stol(second);
        }
    }
    return mappings;
}

// A Chinese font's outlines are most of its file. Drawing thousands of characters must not leave their pages resident
// in the process, where they stayed for as long as the face lived.
TEST(Face, DrawsThousandsOfCharactersWithoutKeepingItsFileResident) {
    const auto before = residentMappingsOf(kBuiltInFont);
    const auto face = eko::Face::load(kBuiltInFont, eko::Face::kPreferredFace);
    ASSERT_NE(face, nullptr);
    for (char32_t character = U'一'; character < U'一' + 16000; character += 2)
        ASSERT_NE(face->mask({face->glyphFor(character), 20, 0, false, false})->words.size(), 0u);

    long residentKb = 0;
    for (const auto& [start, kb] : residentMappingsOf(kBuiltInFont))
        residentKb += before.contains(start) ? 0 : kb;
    EXPECT_LT(residentKb, 2 * 1024);
}

} // namespace
