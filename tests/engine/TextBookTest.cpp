/*
 * Writes text files into a folder, opens them as books and checks the chapters, titles and text
 * that come out. Opening alone lists no chapters; eko_book_generate_chapters() does that, for all
 * of them or up to a number, and a chapter must be paginated before its sentences can be read.
 * Several tests run one text through a number of charsets with encoded() and compare without
 * blanks, since indents and line ends are not kept. Others damage single bytes to see how far the
 * harm spreads.
 */
#include "engine/EngineTest.h"

#include <iconv.h>
#include <thread>

using testing::ElementsAre;
using TextBook = EngineTest;

namespace {

// Takes the text by value because iconv wants a pointer to input that is not const. Twice the size
// is enough: an ASCII byte grows to two in UTF-16, while a Chinese character shrinks from three to
// two. The four extra bytes leave room for a byte order mark.
std::string encoded(std::string text, const char* charset) {
    std::string bytes(2 * text.size() + 4, '\0');
    char* input = text.data();
    char* output = bytes.data();
    size_t inputLeft = text.size();
    size_t outputLeft = bytes.size();
    const iconv_t converter = iconv_open(charset, "UTF-8");
    iconv(converter, &input, &inputLeft, &output, &outputLeft);
    iconv_close(converter);
    // outputLeft counts the bytes that were not written, so the rest is the result.
    return bytes.substr(0, bytes.size() - outputLeft);
}

// Gives the start and end of each known chapter as shares of the book.
std::vector<std::pair<float, float>> sharesOf(EkoBookHandle book) {
    std::vector<std::pair<float, float>> shares;
    for (int chapter = 0; chapter < eko_book_get_chapter_count(book); ++chapter) {
        EkoChapterInfo* info = eko_book_get_chapter_info(book, chapter);
        shares.emplace_back(info->start, info->end);
        eko_free_chapter_info(info);
    }
    return shares;
}

} // namespace

TEST_F(TextBook, TellsHeadingsFromParagraphs) {
    for (const std::string heading : {"第一回 宴桃园豪杰三结义", "第 12 章", "第一百零三节：归来", "第３章初入江湖",
                                      "第五章 你好，再见！", "卷二 风起", "楔子", "序", "番外一 旧事", "【第七章】夜",
                                      "Chapter 12", "CHAPTER IV. The Storm", "Chapter Twenty-one"}) {
        // The line before the heading becomes a chapter of its own, so a heading that is
        // recognised makes two entries. The indent, the tab and the carriage return must not get
        // into the title.
        open("a.txt", "前文。\r\n　　" + heading + "\t\r\n正文。");
        EXPECT_THAT(catalogTitles(), ElementsAre("前文。", heading));
    }
    // These begin like headings but go on as prose: in 第三回合 the counter is part of a longer word,
    // and 第一回见到她 ends as a sentence does. A full stop counts against a line, while the exclamation
    // mark in 第五章 你好，再见！ above does not.
    for (const std::string paragraph :
         {"第三回合他就输了", "第一章的内容很长", "第二节课下课了", "第一回见到她，是在春天。",
          "第一章 写得不好。他说。", "序幕拉开了", "卷起千堆雪", "Chapter 12 was the hardest to write."}) {
        open("a.txt", "前文。\n" + paragraph + "\n正文。");
        EXPECT_EQ(eko_book_get_chapter_count(m_book), 1) << paragraph;
    }
}

TEST_F(TextBook, ListsChaptersOnlyOnRequestAndWithoutPaginating) {
    // The heading 第一章 风 stands here twice in a row, with different blanks, and must give one
    // chapter. The extension is in capitals on purpose.
    writeFile(m_folder / "Novel.TXT", "\n\n楔子\n甲。\n第一卷 起\n第一章　　风\n第一章 风\n乙。\n第二章 雨\n丙。\n\n");
    ASSERT_EQ(openPath(m_folder / "Novel.TXT"), 0);
    EXPECT_EQ(eko_book_get_chapter_count(m_book), 0);
    ASSERT_EQ(eko_book_generate_chapters(m_book, -1, 0), 4);
    // The mark > precedes the two chapters that come after the volume heading, which puts them one
    // level below it.
    EXPECT_THAT(catalogTitles(), ElementsAre("楔子", "第一卷 起", ">第一章 风", ">第二章 雨"));

    float progress = 0;
    for (int chapter = 0; chapter < 4; ++chapter) {
        EkoChapterInfo* info = eko_book_get_chapter_info(m_book, chapter);
        EXPECT_LT(info->pageCount, 0);
        // Each chapter begins exactly where the one before it ended and the last ends at 1, so the
        // shares leave no gap.
        EXPECT_EQ(info->start, progress);
        EXPECT_GT(info->end, progress);
        progress = info->end;
        eko_free_chapter_info(info);
    }
    EXPECT_EQ(progress, 1);
    EXPECT_EQ(eko_book_get_chapter_info(m_book, -1), nullptr);
    EXPECT_EQ(paginate(4), EKO_ERROR_NOT_FOUND);

    const std::string uri = catalog().back().uri;
    // The address is known from the catalogue, but it has no page until its chapter is paginated.
    EXPECT_EQ(eko_book_get_page_by_uri(m_book, uri.c_str()), EKO_ERROR_NOT_PAGINATED);
    EXPECT_EQ(paginate(3), 1);
    EXPECT_EQ(eko_book_get_page_by_uri(m_book, uri.c_str()), 0);
    EXPECT_THAT(sentenceTexts(3), ElementsAre("第二章 雨", "丙。"));
}

// As the reader does with a large file: its first chapters at once, the rest behind them.
TEST_F(TextBook, ReadsAFileInPartsAsIfAtOnceAndServesWhatItKnowsMeanwhile) {
    std::string text = "渡口\n";
    for (int chapter = 1; chapter <= 30; ++chapter) {
        // The volume heading comes before chapter 12. With the opening line as entry 0 and
        // chapters 1 to 11 after it, the volume is entry 12 and chapter 12 is entry 13, out of 32.
        text += chapter == 12 ? "第二卷 雨\n" : "";
        text += "第" + std::to_string(chapter) + "章 灯\n" + repeated("他望着水面，没有回答。", 40) + "\n";
    }
    open("a.txt", text);
    const std::vector<std::string> whole = catalogTitles();
    const auto wholeShares = sharesOf(m_book);
    ASSERT_EQ(whole.size(), 32);
    EXPECT_EQ(whole[13], ">第12章 灯");

    ASSERT_EQ(openPath(m_folder / "a.txt"), 0);
    EXPECT_EQ(eko_book_has_all_chapters(m_book), 0);
    EXPECT_EQ(eko_book_generate_chapters(m_book, 2, 0), 2);
    EXPECT_EQ(eko_book_has_all_chapters(m_book), 0);
    // The first two shares are already the final ones, although the other 30 chapters are not
    // known yet.
    EXPECT_EQ(sharesOf(m_book), std::vector(wholeShares.begin(), wholeShares.begin() + 2));

    // Asks for 2, 5, 8 and so on until the book says that it has all chapters. The handle is
    // copied, so the thread does not touch the fixture.
    std::thread counting([book = m_book] {
        for (int known = 2; eko_book_has_all_chapters(book) == 0; known += 3)
            eko_book_generate_chapters(book, known, 0);
    });
    ASSERT_GT(paginate(1), 0);
    EXPECT_EQ(sentenceTexts(1).front(), "第1章 灯");
    // Called only to read the list while the other thread extends it; what it holds at this moment
    // is not fixed.
    catalog();
    counting.join();

    EXPECT_EQ(catalogTitles(), whole);
    EXPECT_EQ(sharesOf(m_book), wholeShares);
    // Asking for fewer chapters than are known takes none away.
    EXPECT_EQ(eko_book_generate_chapters(m_book, 2, 0), 32);
}

// Paragraphs are told by their first character without decoding them whole, which must find what a whole line finds:
// past any indent, blank line or control character, and in every charset.
TEST_F(TextBook, FindsTheSameHeadingsHoweverTheirLinesBeginInEachCharset) {
    const std::string longIndent = repeated("　", 20);
    const std::vector<std::string> lines = {
        "第一章 甲",
        "　　他在山中住了三年。",
        "　　第二章 乙",
        "上山去了。",
        longIndent + "第三章 丙",
        "第三回合他就走了。",
        " \t　",
        "\t 第四章 丁",
        "前面有人。",
        longIndent + "天下",
        "\x1B第五章 戊",
        "下山。",
    };
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    // Removes what the reader may drop at the start of a line. It is applied to both sides, so
    // that just the visible characters are compared.
    const auto visible = [](std::string text) {
        for (const std::string blank : {"　", "\t", "\x1B"}) {
            for (size_t found; (found = text.find(blank)) != std::string::npos;)
                text.erase(found, blank.size());
        }
        return withoutBlanks(text);
    };
    // The first 他 follows an indent, so the damage hits the very character by which its paragraph
    // is judged.
    const size_t damaged = text.find("他");

    for (const char* charset : {"UTF-8", "GB18030", "BIG5", "UTF-16LE", "UTF-16BE"}) {
        SCOPED_TRACE(charset);
        const bool isUtf16 = std::string_view(charset).starts_with("UTF-16");
        // With the byte order in its name, iconv writes no mark for the charset, so the text
        // brings its own.
        const std::string start = isUtf16 ? "\uFEFF" : "";
        const std::string bytes = encoded(start + text, charset);
        // The position was found in UTF-8. Encoding all that stands before it gives the same place
        // in the other charset.
        const size_t damagedByte = encoded(start + text.substr(0, damaged), charset).size();
        for (const bool isDamaged : {false, true}) {
            // In UTF-16 the changed byte would make a different character here, not an invalid
            // one.
            if (isDamaged && isUtf16)
                continue;
            open("a.txt", isDamaged ? std::string(bytes).replace(damagedByte, 1, "\xFF") : bytes);
            EXPECT_THAT(catalogTitles(), ElementsAre("第一章 甲", "第二章 乙", "第三章 丙", "第四章 丁", "第五章 戊"));

            std::string read;
            for (int chapter = 0; chapter < eko_book_get_chapter_count(m_book); ++chapter) {
                paginate(chapter);
                read += textOf(chapter);
            }
            // How much of a damaged character's neighbours goes with it is the decoder's guess.
            if (isDamaged)
                EXPECT_LT(read.find("\uFFFD"), read.find("在山中住了三年。第二章乙"));
            else
                EXPECT_EQ(visible(read), visible(text));
        }
    }
}

TEST_F(TextBook, TakesHeadingPatternsFromTheResourceDirectory) {
    // The comment and the pattern with an open bracket are passed over, and the third line still
    // works. The file takes the place of the usual patterns, so 第一章 甲 is plain text here.
    writeFile(m_folder / "dic/txt_regex.dic", "# comment\n(broken\n^== .+ ==$\n");
    open("a.txt", "== One ==\ntext\n第一章 甲\n== Two ==\nmore");
    EXPECT_THAT(catalogTitles(), ElementsAre("== One ==", "== Two =="));

    // One that is not tied to the start of the line may match a line however it begins.
    writeFile(m_folder / "dic/txt_regex.dic", "之章$\n");
    // The new pattern already counts for the next book that is opened.
    open("a.txt", "前文。\n风之章\n正文。");
    EXPECT_THAT(catalogTitles(), ElementsAre("前文。", "风之章"));
}

TEST_F(TextBook, ReadsEachCharsetAndLosesOneCharacterToADamagedByte) {
    const std::string before = "第一章 天下\n他在山中住了三年，不知人世的事。有一天，";
    const std::string after = "下山去看朋友，走了很久才到城中。";
    for (const char* charset : {"UTF-8", "GB18030", "BIG5", "UTF-16LE", "UTF-16BE"}) {
        SCOPED_TRACE(charset);
        const bool isUtf16 = std::string_view(charset).starts_with("UTF-16");
        const std::string start = encoded(isUtf16 ? "\uFEFF" + before : before, charset);
        const std::string bytes = start + encoded("我" + after, charset);
        open("a.txt", bytes);
        paginate();
        EXPECT_EQ(textOf(), withoutBlanks(before + "我" + after));

        // Hits the first and then the second byte of 我. Each time one replacement character must
        // stand in its place, with the text on both sides whole.
        for (size_t damaged = start.size(); !isUtf16 && damaged < start.size() + 2; ++damaged) {
            open("a.txt", std::string(bytes).replace(damaged, 1, "\xFF"));
            paginate();
            EXPECT_EQ(textOf(), withoutBlanks(before + "\uFFFD" + after));
        }
    }
}

TEST_F(TextBook, CutsTextWithoutHeadingsOrLineEndsIntoPiecesAndLosesNothing) {
    // The first 90000 bytes are ASCII and tell nothing about the charset. The single a then puts
    // the Chinese text at an odd offset, and what follows has no line end at all.
    const std::string start = repeated("only ASCII so far\n", 5000);
    const std::string text = start + "a" + repeated("这是没有尽头的𠀀一行，", 9000);
    for (const char* charset : {"UTF-8", "GB18030", "UTF-16"}) {
        open("a.txt", encoded(text, charset));
        const int chapters = eko_book_get_chapter_count(m_book);
        EXPECT_GT(chapters, 5);
        EXPECT_EQ(catalog().size(), chapters);

        std::string read;
        for (int chapter = 0; chapter < chapters; ++chapter) {
            EXPECT_GT(paginate(chapter), 0);
            read += textOf(chapter);
        }
        // Compared inside EXPECT_TRUE so that a failure does not print two texts of several
        // hundred kilobytes.
        EXPECT_TRUE(read == withoutBlanks(text)) << charset;
    }
}

TEST_F(TextBook, JoinsWesternLinesThatWereWrappedAtAFixedWidth) {
    // The first line is long and is joined to the next with a space. The short line keeps its end,
    // and the blank line always separates.
    open("a.txt", "It was late in the evening when the two travellers reached the\ninn.\n\nA short line\nstays one.\n");
    paginate();
    EXPECT_THAT(sentenceTexts(), ElementsAre("It was late in the evening when the two travellers reached the inn.",
                                             "A short line", "stays one."));
}

TEST_F(TextBook, SaysWhyAFileDoesNotOpen) {
    // An error of 0 does not mean that a book was opened: the pdf and the umd give 0 and no
    // handle. A file with nothing visible in it gives -7, even if it has blanks or tags.
    const std::tuple<const char*, const char*, int> cases[] = {
        {"empty.txt", "", -7},          {"blank.txt", "\uFEFF \r\n　", -7},
        {"blank.html", "<p> </p>", -7}, {"broken.epub", "PK", -1},
        {"book.pdf", "text", 0},        {"book.umd", "text", 0}};
    for (const auto& [name, bytes, error] : cases) {
        EXPECT_EQ(open(name, bytes), error) << name;
        EXPECT_EQ(m_book, nullptr) << name;
    }
    EXPECT_EQ(openPath(m_folder / "missing.txt"), EKO_ERROR_FAILED);
    EXPECT_EQ(openPath(""), 0);
}

TEST_F(TextBook, RefusesAFileThatIsPlainlyNotTextAndKeepsOneThatIsMerelyDamaged) {
    std::string noise;
    // The seed is fixed, so the bytes are the same in each run, and unsigned arithmetic may wrap.
    for (unsigned seed = 7; noise.size() < 20000;)
        noise += static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
    // Without this variant the refusal could rest on the NUL bytes alone.
    std::string withoutNul = noise;
    std::replace(withoutNul.begin(), withoutNul.end(), '\0', '\x01');
    const std::string picture = "\x89PNG\r\n\x1A\n" + std::string("\0\0\0\rIHDR", 8) + noise;
    const std::string text = repeated("第一章 天下\n他在山中住了三年，不知人世的事。\n", 40);
    // One NUL is enough to refuse a file that is otherwise good text, but two invalid bytes or an
    // end mark after the last line are not.
    const std::tuple<std::string, std::string, int> cases[] = {
        {"picture", picture, -1},
        {"noise", noise, -1},
        {"noise without NUL bytes", withoutNul, -1},
        {"a NUL after a page of text", text + '\0' + text, -1},
        {"text with two damaged bytes", std::string(text).replace(40, 1, "\xFF").replace(90, 1, "\x81"), 0},
        {"old text with an end-of-file mark", text + "\x1A", 0},
    };
    for (const auto& [what, bytes, error] : cases)
        EXPECT_EQ(open("book.txt", bytes), error) << what;
}
