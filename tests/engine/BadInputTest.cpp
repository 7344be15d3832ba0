/*
 * Opens broken, oversized and hostile books and checks that the engine answers with an error code
 * or with readable text. Several tests take the entries of a small book from epubOf, damage them
 * and open the result through the fixture. Opening replaces the fixture's book, so the checks
 * after it concern the new one.
 */
#include "engine/EngineTest.h"

#include <sstream>

using BadInput = EngineTest;

TEST_F(BadInput, RefusesBrokenAndEncryptedPackages) {
    const Entries sound = epubOf({"<p>text"});
    for (const auto& entry : sound) {
        // Erase from a copy, since removing the entry the loop stands on would break the walk. One
        // page makes three entries, and the book must fail without each.
        Entries entries = sound;
        entries.erase(entry.first);
        EXPECT_EQ(openEpub(entries), EKO_ERROR_FAILED) << "without " << entry.first;
    }
    EXPECT_EQ(openEpub(epubOf({})), EKO_ERROR_NOT_FOUND);

    // An encrypted page fails the whole open with -1, while an encrypted font still lets the book
    // open with 0.
    for (const auto& [encrypted, error] : {std::pair("OPS/text/0.xhtml", -1), std::pair("OPS/font.otf", 0)}) {
        Entries entries = sound;
        entries["META-INF/encryption.xml"] = std::string("<encryption><enc:CipherReference URI='") + encrypted + "'/>";
        EXPECT_EQ(openEpub(entries), error);
    }

    // Reads back the archive that the last openEpub wrote. A zip keeps its directory at the end,
    // so the first half has none.
    std::stringstream zip;
    zip << std::ifstream(m_folder / "book.epub").rdbuf();
    EXPECT_EQ(open("cut.epub", zip.str().substr(0, zip.str().size() / 2)), EKO_ERROR_FAILED);
}

TEST_F(BadInput, SkipsAMissingChapterAndDoesNotInflateABomb) {
    // 40 << 20 is 41,943,040 blanks, which pack into a small archive. The spine still names the
    // erased page, yet the third page must become chapter 1.
    Entries entries = epubOf({std::string(40 << 20, ' '), "gone", "<p>sound"});
    entries.erase("OPS/text/1.xhtml");
    ASSERT_EQ(openEpub(entries), 0);
    EXPECT_EQ(paginate(0), EKO_ERROR_NOT_PAGINATED);
    EXPECT_EQ(eko_book_get_raw_data(m_book, "OPS/text/0.xhtml"), nullptr);
    EXPECT_EQ(paginate(1), 1);
    EXPECT_EQ(textOf(1), "sound");
}

TEST_F(BadInput, CountsAPageThatTheSpineNamesTwiceOnceAndSkipsAReferenceToNothing) {
    // Shares follow text length, with the repeated references left out: 100 / (100 + 300) puts the
    // border at 0.25.
    Entries entries = epubOf({std::string(100, 'a'), std::string(300, 'b')});
    std::string& package = entries["OPS/book.opf"];
    package.replace(package.find("</spine>"), 0,
                    "<itemref idref='p0'/><itemref idref='nothing'/><itemref idref='p1'/>");
    ASSERT_EQ(openEpub(entries), 0);
    ASSERT_EQ(eko_book_generate_chapters(m_book, -1, 0), 2);
    for (const auto& [chapter, start, end] : {std::tuple(0, 0.0f, 0.25f), std::tuple(1, 0.25f, 1.0f)}) {
        EkoChapterInfo* info = eko_book_get_chapter_info(m_book, chapter);
        ASSERT_NE(info, nullptr);
        EXPECT_FLOAT_EQ(info->start, start) << chapter;
        EXPECT_FLOAT_EQ(info->end, end) << chapter;
        eko_free_chapter_info(info);
    }
}

TEST_F(BadInput, BoundsTheSizeOfAChapter) {
    const std::string endless = repeated("没有尽头𠀀", 9000);
    EXPECT_GT(openPage(endless), 0);
    EXPECT_TRUE(textOf() == endless);
    EXPECT_EQ(openPage(std::string(9 << 20, 'a')), EKO_ERROR_NOT_PAGINATED);
}

TEST_F(BadInput, ReadsAroundCodeUnitsThatAreNoCharacters) {
    // The length is given because the text holds zero bytes. The literals are split so that a hex
    // escape does not swallow the letter after it.
    ASSERT_EQ(open("a.txt", std::string("\xFF\xFE"
                                        "a\0\xFF\xFF"
                                        "b\0\x3D\xD8",
                                        10)),
              0);
    EXPECT_EQ(paginate(), 1);
    EXPECT_EQ(textOf(), "ab\uFFFD");
}

TEST_F(BadInput, NeverReadsOutsideTheBook) {
    const std::string secret = (m_folder / "secret").string();
    writeFile(secret, "secret");
    // The entity points at the file beside the book. It must stay unresolved, so the page shows
    // its name and not the word "secret".
    for (const auto& [name, bytes] : epubOf({"<!DOCTYPE html [<!ENTITY s SYSTEM 'file://" + secret + "'>]><p>&s;"}))
        writeFile(m_folder / "folder.epub" / name, bytes);
    std::filesystem::create_symlink(secret, m_folder / "folder.epub/link");

    ASSERT_EQ(openPath(m_folder / "folder.epub"), 0);
    eko_book_generate_chapters(m_book, -1, 0);
    paginate();
    EXPECT_EQ(textOf(), "&s;");
    for (const char* path : {"../secret", "OPS/../../secret", "..\\secret", "link", secret.c_str()})
        EXPECT_EQ(eko_book_get_raw_data(m_book, path), nullptr) << path;
}

TEST_F(BadInput, GivesReadablePagesForHostileMarkup) {
    // Each level holds ten of the one below, so e11 would expand to 10^11 copies of "ha", or 200
    // GB.
    std::string entities = "<!ENTITY e0 'ha'>";
    for (int level = 1; level < 12; ++level)
        entities +=
            "<!ENTITY e" + std::to_string(level) + " '" + repeated("&e" + std::to_string(level - 1) + ";", 10) + "'>";

    const std::pair<std::string, std::string> cases[] = {
        {"<!DOCTYPE html [" + entities + "]><p>a&e11;", "a&e11;"},
        {repeated("<div>", 100'000) + "deep" + repeated("</div>", 100'000), "deep"},
        {"<style>" + repeated("{", 100'000) + "</style><p>a", "a"},
        {"<style>p " + repeated("div ", 60) + "{ color: red }</style>" + repeated("<div>", 200) + "a", "a"},
        {std::string("<p>a\0\1<b>b<!-- open", 19), "ab"},
        {"<table><tr><td colspan='2000000000' rowspan='-1'>a<td>b", "ab"}};
    for (const auto& [html, text] : cases) {
        EXPECT_EQ(openPage(html), 1) << html.substr(0, 40);
        EXPECT_THAT(textOf(), testing::StartsWith(text));
        expectInkInsideMargins();
    }
}

TEST_F(BadInput, ShowsAPlaceholderForAPictureThatCannotBeDecoded) {
    const std::string sound = pngOf(40, 40, 0xFFFF0000);
    // Bytes 16 to 23 of a PNG hold its width and height, and 0xEA60 makes both 60,000.
    const std::string huge = std::string(sound).replace(16, 8, std::string("\0\0\xEA\x60\0\0\xEA\x60", 8));
    for (const std::string& file :
         {huge, sound.substr(0, 50), std::string("\xFF\xD8\xFF"), std::string("GIF89a\1\1\1\1")}) {
        EXPECT_EQ(openPage("<img src='p'/>", {{"OPS/text/p", file}}), 1);
        // inkOf must come first, because it renders the page that hasPixel then searches.
        EXPECT_TRUE(inkOf(0));
        EXPECT_FALSE(hasPixel(0xFFFF0000));
    }
}
