/*
 * Lays out chapters and checks where characters, lines and pages end up and which colours reach
 * the pixels. Lines are not given by the engine, so lines() rebuilds them from the rectangles of
 * single characters. Colours count from the next rendering, while sizes and layout flags wait for
 * the next pagination, and several tests depend on this difference. Expected positions are in
 * pixels and come from the em and the content box, mostly with a pixel or so of tolerance.
 */
#include "engine/EngineTest.h"

#include "engine/util/Unicode.h"

namespace {

class Typesetting : public EngineTest {
protected:
    // Edges are in pixels: left is that of the first character and right that of the last.
    struct Line {
        std::u16string text;
        int left = 0;
        int right = 0;
    };

    /// Puts the lines together from sentences of one character.
    std::vector<Line> lines() {
        // Stays set after the return, so a caller that wants whole sentences again has to set the
        // limit back.
        eko_set_sentence_mode(EKO_SENTENCES_ON, 0, 1);
        std::vector<Line> result;
        for (int page = 0; page < pageCount(); ++page) {
            // Starts anew on each page, or the first line of a page could be joined to the last
            // line of the page before.
            int top = -1;
            for (const PageSentence& character : sentencesOf(m_book, 0, page)) {
                const EkoRectAreaStruct rect = character.rects.at(0);
                // Compares with the top of the previous character and stores the new one in the
                // same step; a different top begins a line.
                if (std::exchange(top, rect.top) != rect.top)
                    result.push_back({u"", rect.left, 0});
                result.back().text += eko::toUtf16(character.text);
                result.back().right = rect.right;
            }
        }
        return result;
    }
};

} // namespace

TEST_F(Typesetting, JustifiesChineseAndKeepsThePunctuationRulesAtEverySize) {
    std::string text;
    // The runs of 1 to 7 characters move the punctuation along the line, so that sooner or later
    // it meets the line ends at each size.
    for (int index = 0; index < 60; ++index)
        text +=
            repeated("字", index % 7 + 1) + (index % 3 ? "曰：“《书》云，" : "（注）、") + "可乎？”用Linux写了12行……";

    for (const float size : {12.f, 18.f, 23.f, 30.f}) {
        SCOPED_TRACE(size);
        setFontSize(size);
        feed(text);
        eko_set_sentence_mode(EKO_SENTENCES_ON, 0, 100);
        EXPECT_EQ(textOf(), text);

        const std::vector<Line> set = lines();
        // The first line is indented by two em: at 18 points that is 72 pixels, give or take 7.2.
        EXPECT_NEAR(set.front().left - kContent.left, 2 * size * kZoom, 0.2 * size * kZoom);
        for (const Line& line : set) {
            // The marks may not begin a line. The letters and the digit are there because a line
            // that begins with one of them would have split Linux or 12.
            EXPECT_EQ(std::u16string_view(u"，。、：？”》）…inux2").find(line.text.front()), std::u16string::npos);
            EXPECT_EQ(std::u16string_view(u"“《（").find(line.text.back()), std::u16string::npos);
            // The last line of the paragraph is not stretched, so it is let off.
            EXPECT_TRUE(&line == &set.back() || std::abs(line.right - kContent.right) <= 1) << eko::toUtf8(line.text);
        }
    }
}

TEST_F(Typesetting, KernsJustifiesAndHyphenatesWesternText) {
    const auto widthOf = [&](const std::string& word) {
        feed(word);
        return rectOf(word).right - rectOf(word).left;
    };
    // Both words have the same eight letters, but the first has four pairs of To and the second
    // one, so only kerning can make it narrower.
    EXPECT_LT(widthOf("ToToToTo"), widthOf("TTTToooo") - 3);
    // The apostrophe has to take less than half an em, which a glyph of full width would not.
    EXPECT_LT(widthOf("don’t") - widthOf("dont"), kEm / 2);

    const std::string text = repeated("an extraordinarily complicated international investigation of it ", 6);
    const auto countSplitWords = [&] {
        int count = 0;
        const std::vector<Line> set = lines();
        for (const Line& line : set) {
            // Each whole word of the text ends in one of these pairs of letters, so a line with
            // another ending was broken inside a word. Some splits may go uncounted, but a whole
            // word is never counted as one.
            count +=
                testing::Value(eko::toUtf8(line.text), testing::Not(testing::ContainsRegex("(an|ly|ed|al|on|of|it)$")));
        }
        return count;
    };
    feed(text);
    EXPECT_EQ(textOf(), withoutBlanks(text));
    EXPECT_GT(countSplitWords(), 0);
    const std::vector<Line> set = lines();
    // Leaves out the last line, which is not justified. Adding to the index instead of subtracting
    // from the size keeps an empty list from wrapping around.
    for (size_t index = 0; index + 1 < set.size(); ++index)
        EXPECT_NEAR(set[index].right, kContent.right, 1);

    eko_set_param(EKO_PARAM_LAYOUT_FLAGS, EKO_LAYOUT_JUSTIFY);
    paginate();
    EXPECT_EQ(countSplitWords(), 0);
}

TEST_F(Typesetting, NeverLeavesAHeadingAtTheFootOfAPage) {
    // The growing number of paragraphs moves the headings down past the foot of the page. Only
    // body text ends in a full stop here, so the last sentence tells whether a heading was left
    // behind.
    for (int paragraphs = 8; paragraphs < 15; ++paragraphs) {
        openPage(repeated("<p>一行。</p>", paragraphs) + "<h2>标题</h2><h3>小标题</h3><p>正文。</p>");
        EXPECT_THAT(sentencesOf(m_book, 0, 0).back().text, testing::EndsWith("。")) << paragraphs;
    }

    // Nor alone above a picture that nearly fits beside it: the picture gives way a little.
    ASSERT_EQ(
        openPage("<h1>标题</h1><p><img src='p' style='width:100%'/></p>", {{"OPS/text/p", pngOf(600, 900, kInk)}}), 1);
    EXPECT_EQ(inkOf(0)->bottom, kContent.bottom);
    // Frees the object also when the assertion below returns early.
    const std::unique_ptr<EkoObjectStruct, void (*)(EkoObjectStruct*)> picture(
        eko_book_get_object_at(m_book, 0, 0, 0, kPageWidth / 2, kContent.bottom - 1), eko_free_object_info);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->rect->bottom, kContent.bottom);
}

TEST_F(Typesetting, TakesTheColoursWhenItRenders) {
    openPage("<h1>标题</h1><p>正文<b style='color:#000'>黑</b><b style='color:navy'>蓝</b>");
    // Draws the page again into the image that hasPixel() looks at.
    inkOf(0);
    EXPECT_TRUE(hasPixel(kInk) && hasPixel(0xFF000080));

    setColors(0xFFA0A0A0, 0xFF101010);
    const EkoHeaderStyle header{0xFFFF8000, 3, 1, 0, 0, {}, 0};
    eko_set_header_style(&header);
    inkOf(0);
    EXPECT_TRUE(hasPixel(0xFFA0A0A0) && hasPixel(0xFFFF8000));
    // On the dark background the black and navy written in the chapter itself must be gone too,
    // not just the default ink, and no pagination comes in between.
    EXPECT_FALSE(hasPixel(kInk) || hasPixel(0xFF000000) || hasPixel(0xFF000080));
}

TEST_F(Typesetting, KeepsItsPageBreaksWhenOnlyTheLookOrTheResolutionChanges) {
    const int pages = feed(repeated("天下大势，分久必合，合久必分。\n", 200), "标题");
    // The offsets at which the pages begin stand for the whole layout, so two equal lists mean the
    // same breaks.
    const auto breaks = [&] {
        std::vector<int> offsets;
        for (int page = 0; page < pageCount(); ++page)
            offsets.push_back(offsetOfPage(page));
        return offsets;
    };
    const std::vector<int> before = breaks();
    ASSERT_GT(pages, 5);

    // A theme change renders again and nothing more; the new heading size waits for the next pagination.
    setColors(0xFFA0A0A0, 0xFF101010);
    const EkoHeaderStyle header{0xFFFF8000, 4, 1, 1.5f, 1.5f, {}, 0};
    eko_set_header_style(&header);
    eko_set_sentence_mode(EKO_SENTENCES_OFF, 0, 0);
    EXPECT_EQ(breaks(), before);
    EXPECT_TRUE(inkOf(pages - 1));

    eko_set_sentence_mode(EKO_SENTENCES_ON, 0, 100);
    eko_set_page_geometry(kPageWidth, kPageHeight, 72, 96);
    paginate();
    // The first page now holds less because the larger heading has come into force. It is not the
    // resolution: below, the old heading size brings the old breaks back while 72 and 96 still
    // apply.
    EXPECT_LT(offsetOfPage(1), before[1]);
    setColors(kInk, 0xFFFFFFFF);
    EXPECT_EQ(paginate(), pages);
    EXPECT_EQ(breaks(), before);
}

TEST_F(Typesetting, HonoursTheRowLengthAndRefusesABitmapThatIsTooShort) {
    feed("正文 text", "标题");
    inkOf(0);
    // Ten pixels more than the page is wide, so a renderer that takes the width for the row length
    // would shift each row after the first.
    constexpr int kRow = kPageWidth + 10;
    std::vector<uint32_t> padded(kRow * kPageHeight);
    EkoBitmap bitmap{0, kPageWidth, kPageHeight, kRow * 4, kRow * kPageHeight * 4, padded.data()};
    ASSERT_EQ(eko_book_render_page(m_book, 0, 0, &bitmap, 0, 0, nullptr), EKO_OK);
    for (int y = 0; y < kPageHeight; ++y)
        ASSERT_EQ(std::memcmp(&padded[y * kRow], &m_image.pixels[y * kPageWidth], kPageWidth * 4), 0);

    // One byte less than row length times height has to be refused, not drawn in part.
    --bitmap.byteSize;
    EXPECT_EQ(eko_book_render_page(m_book, 0, 0, &bitmap, 0, 0, nullptr), EKO_ERROR_FAILED);
}

TEST_F(Typesetting, ReplacesTheFontAndFallsBackForWhatItLacks) {
    EXPECT_STREQ(eko_add_font(kBuiltInFont), "noto sans cjk sc");
    EXPECT_STREQ(eko_add_font("/usr/share/fonts/opentype/noto/../noto/NotoSansCJK-Regular.ttc"), "noto sans cjk sc");
    writeFile(m_folder / "fake.ttf", "no font");
    EXPECT_EQ(eko_add_font((m_folder / "fake.ttf").c_str()), nullptr);
    EXPECT_EQ(eko_add_font((m_folder / "missing.otf").c_str()), nullptr);
    // A file written anew at a path already given is read again, and a link to it is the same font.
    const std::filesystem::path swapped = m_folder / "swapped.ttf";
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", swapped);
    EXPECT_STREQ(eko_add_font(swapped.c_str()), "dejavu sans");
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", swapped,
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_STREQ(eko_add_font(swapped.c_str()), "dejavu serif");
    std::filesystem::create_symlink(swapped, m_folder / "link.ttf");
    EXPECT_STREQ(eko_add_font((m_folder / "link.ttf").c_str()), "dejavu serif");
    EXPECT_EQ(eko_set_replace_font("unknown", nullptr), EKO_ERROR_UNAVAILABLE);

    // Returns a copy of the pixels, since the next call draws into the same image.
    const auto pixelsOf = [&](const std::string& text) {
        feed(text);
        EXPECT_TRUE(inkOf(0));
        return m_image.pixels;
    };
    const std::string rare = "\u3A00";
    const std::vector<uint32_t> common = pixelsOf("永");
    const std::vector<uint32_t> fallback = pixelsOf(rare);
    ASSERT_STREQ(eko_add_font("/usr/share/fonts/truetype/lxgw-wenkai/LXGWWenKai-Regular.ttf"), "lxgw wenkai");
    // The name is matched without regard to case: the font was added as lxgw wenkai.
    ASSERT_EQ(eko_set_replace_font("LXGW WenKai", "LXGW WenKai"), EKO_OK);
    EXPECT_TRUE(pixelsOf("永") != common);
    // The new font lacks this character, so it must look as it did before the replacement.
    EXPECT_TRUE(pixelsOf(rare) == fallback);
    // Null for both names takes the replacement back.
    eko_set_replace_font(nullptr, nullptr);
    EXPECT_TRUE(pixelsOf("永") == common);
}

TEST_F(Typesetting, StaysUsableWithoutSettingsAndWithAbsurdOnes) {
    feed("正文 text");
    eko_engine_destroy();
    // The chapter that was already laid out can still be drawn after the engine is shut down.
    EXPECT_TRUE(inkOf(0));
    EXPECT_EQ(eko_set_zoom(0.01f, 100), EKO_ERROR_BAD_ARGUMENT);
    EXPECT_EQ(eko_set_page_geometry(0, 1, 1, 1), EKO_ERROR_BAD_ARGUMENT);
    EXPECT_EQ(eko_set_default_style(nullptr), EKO_ERROR_BAD_ARGUMENT);
    // Each of these has to accept null, because callers pass on results without checking them.
    eko_free_chapter_info(nullptr);
    eko_free_bookmark(nullptr);
    eko_free_metadata(nullptr);
    eko_free_catalog(nullptr);
    eko_free_object_info(nullptr);
    eko_free_sentences(nullptr);
    eko_free_raw_data(nullptr);
    EXPECT_EQ(paginate(), 1);
    EXPECT_TRUE(inkOf(0));

    startEngine();
    eko_set_zoom(1e9f, 1e9f);
    // The last side does not fit into a signed 32-bit number. Pagination has to end with at least
    // one page even where no character fits.
    for (const unsigned side : {1u, 40u, 4'000'000'000u}) {
        eko_set_page_geometry(side, side, 300, 300);
        EXPECT_GT(paginate(), 0);
        EXPECT_EQ(m_image.render(m_book, 0, 0), EKO_OK);
    }
}
