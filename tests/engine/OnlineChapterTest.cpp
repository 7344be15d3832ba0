/*
 * Feeds single chapters as text and checks the sentences, offsets, pages and status codes that the
 * engine gives for them. A chapter goes in through feed(), which also returns its page count, and
 * is then looked up by page or offset or drawn into an image. A place in the text outlasts a
 * change of size only as an offset, and a new size counts from the next pagination. The last two
 * tests make the same calls from several threads, where each reading thread draws into an image of
 * its own.
 */
#include "engine/EngineTest.h"

#include <thread>

using testing::ElementsAre;
using OnlineChapter = EngineTest;

// A quoted bracket does not end a tag, so the class "a>b" adds no text. The b element leaves 丙丁 in
// one paragraph, while br and the end of a p begin a new one. An unknown entity stays as written,
// but a tag or a character cut off at the end does not.
TEST_F(OnlineChapter, UnderstandsALittleMarkupAndShowsTheRestAsItIs) {
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"\r\n　　甲\r乙\n\n 丙", {"甲", "乙", "丙"}},
        {"<p class=\"a>b\">甲</p><P>乙<br />丙<b>丁</b>", {"甲", "乙", "丙丁"}},
        {"&lt;p&gt;&amp;&#20013;&#x6587;&hellip;", {"<p>&中文…"}},
        {"1 < 2 & <系统> a<b 吗> &nope", {"1 < 2 & <系统> a<b 吗> &nope"}},
        {"甲<span style=\"col", {"甲"}},
        {"甲<", {"甲"}},
        {"甲&am", {"甲&am"}},
        {"甲\xE4\xB8", {"甲\uFFFD"}}};
    for (const auto& [text, paragraphs] : cases) {
        EXPECT_EQ(feed(text), 1);
        EXPECT_EQ(sentenceTexts(), paragraphs) << text;
    }
}

TEST_F(OnlineChapter, TakesAnyIndexAndAlwaysHasAPage) {
    EXPECT_EQ(feed(" ", nullptr, 5000), 1);
    EXPECT_FALSE(inkOf(0, 5000));
    EXPECT_EQ(pageOfOffset(9, 5000), 0);
    EkoChapterInfo* info = eko_book_get_chapter_info(m_book, 5000);
    EXPECT_GT(info->end, 0.99999f);
    eko_free_chapter_info(info);
    info = eko_book_get_chapter_info(m_book, 4999);
    // Index 4999 was never fed but lies below one that was, so it has an info, with a negative
    // page count. Index 5001 lies past the end and has none.
    ASSERT_TRUE(info);
    EXPECT_LT(info->pageCount, 0);
    eko_free_chapter_info(info);
    EXPECT_EQ(eko_book_get_chapter_info(m_book, 5001), nullptr);
    EXPECT_EQ(feed("text", "", -1), EKO_ERROR_NOT_FOUND);
    EXPECT_EQ(paginate(7), EKO_ERROR_NOT_PAGINATED);
    EXPECT_EQ(eko_book_generate_chapters(m_book, -1, 0), EKO_ERROR_NO_FILE);

    // The second feed of an index replaces the first, so nothing of the preview may remain.
    feed("预览", "第一章", 3);
    feed("全文。", "第一章", 3);
    EXPECT_THAT(sentenceTexts(3), ElementsAre("第一章", "全文。"));
}

TEST_F(OnlineChapter, KeepsPositionsAcrossSizes) {
    const int pages = feed(repeated("天下大势，分久必合，𠀀合久必分。\n", 150), "标题");
    for (int page = 0; page < pages; ++page) {
        // Page to offset and back must give the same page, and the first sentence shown must begin
        // exactly there, even where the page break cut it.
        EXPECT_EQ(pageOfOffset(offsetOfPage(page)), page);
        EXPECT_EQ(sentencesOf(m_book, 0, page).front().start, offsetOfPage(page));
    }
    EXPECT_EQ(offsetOfPage(0), 0);
    EXPECT_EQ(offsetOfPage(-1), -1);
    EXPECT_EQ(pageOfOffset(1'000'000), pages - 1);
    EXPECT_EQ(pageOfOffset(500, 0, EKO_BOOKMARK_CHAPTER_START), 0);
    EXPECT_EQ(pageOfOffset(500, 0, EKO_BOOKMARK_SOURCE_OFFSET), pageOfOffset(500));
    EXPECT_EQ(m_image.render(m_book, 0, pages), EKO_ERROR_FAILED);

    const int place = offsetOfPage(5);
    setFontSize(30);
    // The new size alone changes nothing; the old pages stay until paginate() is called.
    EXPECT_EQ(pageCount(), pages);
    EXPECT_GT(paginate(), pages);
    const std::vector<PageSentence> shown = sentencesOf(m_book, 0, pageOfOffset(place));
    // The old offset need not begin a page any more, it only has to lie on the page found for it.
    EXPECT_TRUE(shown.front().start <= place && place < shown.back().end);

    eko_book_depaginate_chapter(m_book, 0);
    EXPECT_EQ(pageOfOffset(0), EKO_ERROR_NOT_PAGINATED);
    EXPECT_EQ(m_image.render(m_book, 0, 0), EKO_ERROR_FAILED);
}

TEST_F(OnlineChapter, IsReadAloudSentenceBySentence) {
    feed("他问：“好吗？”她笑了……走吧；好！\nMr. Li paid 3.50. \"Really?\" Yes", "标题");
    EXPECT_THAT(sentenceTexts(), ElementsAre("标题", "他问：“好吗？”", "她笑了……", "走吧；", "好！",
                                             "Mr. Li paid 3.50.", "\"Really?\"", "Yes"));

    feed(repeated("长", 70) + "，" + repeated("句", 130));
    // Without a sentence end the text is cut at 100 characters at most, and earlier at a comma: 71
    // up to the comma, then 100 of the other 130, then 30.
    EXPECT_THAT(sentenceTexts(), ElementsAre(repeated("长", 70) + "，", repeated("句", 100), repeated("句", 30)));
    EXPECT_EQ(sentencesOf(m_book, 0, 0).front().rects.size(), 4);

    // Cut off in the middle of a ligature, here the two halves of a dash, a sentence still shows where it is.
    feed(repeated("长", 99) + "——\n完。");
    const std::vector<PageSentence> halves = sentencesOf(m_book, 0, 0);
    ASSERT_EQ(halves.size(), 3);
    // 99 characters and two dashes make 101, so the limit of 100 falls between the dashes and the
    // second one is a sentence by itself.
    EXPECT_EQ(halves[1].text, "—");
    ASSERT_EQ(halves[1].rects.size(), 1);
    EXPECT_EQ(halves[1].rects[0].top, halves[0].rects.back().top);
}

// Worth most under the thread sanitizer.
TEST_F(OnlineChapter, SurvivesEverythingAtOnce) {
    const std::string text = repeated("天下大势，分久必合。Extraordinary circumstances accumulate ☃.\n", 30);
    feed(text, "标题");
    writeZip(m_folder / "a.epub", epubOf({"<link rel='stylesheet' href='s.css'><pre>code</pre><p>" + text}));
    const EkoBookHandle epub = eko_book_open((m_folder / "a.epub").c_str(), nullptr, "", nullptr);

    const auto read = [&](EkoBookHandle book) {
        PageImage image;
        for (int round = 0; round < 60; ++round) {
            eko_book_paginate_chapter(book, 0, 0, nullptr);
            // Another thread may take the pages away between the two calls, so a failed rendering
            // is a correct answer here.
            EXPECT_THAT(image.render(book, 0, round % 3), testing::AnyOf(EKO_OK, EKO_ERROR_FAILED));
            sentencesOf(book, 0, 1);
            eko_free_object_info(eko_book_get_object_at(book, 0, 0, 0, 100, 200));
            eko_free_bookmark(eko_book_get_page_bookmark(book, 0, 1, 0, 0));
            eko_free_chapter_info(eko_book_get_chapter_info(book, 0));
        }
    };
    const auto refeed = [&] {
        for (int round = 0; round < 60; ++round) {
            EXPECT_GT(feed(text, "标题"), 1);
            eko_book_depaginate_chapter(epub, 0);
        }
    };
    {
        // The threads join where this block ends, which must come before the EPUB is closed.
        const std::jthread workers[] = {std::jthread(read, m_book), std::jthread(read, m_book),
                                        std::jthread(read, epub),   std::jthread(read, epub),
                                        std::jthread(refeed),       std::jthread(refeed)};
        for (int round = 0; round < 40; ++round) {
            startEngine();
            setFontSize(static_cast<float>(12 + round % 18));
            setColors(0xFF000000 + round, 0xFFFFFFFF);
        }
    }
    eko_book_close(epub);
}

// The last owner closes a book on a worker, while the main thread opens the next one and sets it up again.
TEST_F(OnlineChapter, ClosesOnAWorkerWhileTheNextBookOpens) {
    writeZip(m_folder / "a.epub",
             epubOf({"<h1 id='x'>One</h1><p><a href='#x'>back</a> " + repeated("字", 900), "<p>two</p>"}));
    const std::string path = (m_folder / "a.epub").string();
    EkoBookHandle book = eko_book_open(path.c_str(), nullptr, "", nullptr);
    eko_book_generate_chapters(book, -1, 0);
    for (int round = 0; round < 20; ++round) {
        // The handle is captured by value because the main thread puts the next one into the
        // variable while this thread still works. The thread joins at the end of each round.
        const std::jthread owner([book] {
            PageImage image;
            EXPECT_GT(eko_book_paginate_chapter(book, 0, 0, nullptr), 0);
            EXPECT_EQ(image.render(book, 0, 0), EKO_OK);
            sentencesOf(book, 0, 0);
            eko_book_close(book);
        });
        book = eko_book_open(path.c_str(), nullptr, "", nullptr);
        ASSERT_TRUE(book);
        eko_book_generate_chapters(book, -1, 0);
        eko_set_sentence_mode(round % 2 ? EKO_SENTENCES_ON : EKO_SENTENCES_OFF, 0, 100);
        const char* family = eko_add_font(kBuiltInFont);
        EXPECT_EQ(eko_set_replace_font(family, family), 0);
        EXPECT_EQ(eko_book_get_chapter_by_uri(book, "OPS/text/1.xhtml"), 1);
        EXPECT_EQ(eko_book_get_chapter_by_uri(book, "OPS/text/0.xhtml#x"), 0);
        setColors(kInk + round, 0xFF000000);
    }
    eko_book_close(book);
}
