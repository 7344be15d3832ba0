/*
 * Checks how EPUB and HTML books are read: metadata, entry names, spine, catalogue, styles,
 * tables, pictures and links. Tests build entries with epubOf, open them through the fixture,
 * paginate, and compare the text, the sentence rectangles or the rendered pixels with expected
 * values. Chapters have to be generated before they are paginated, and pages laid out before their
 * sentences, links or ink can be asked for. Expected positions derive from kContent, 670 by 1174
 * pixels, and from kEm, 36 pixels.
 */
#include "engine/EngineTest.h"

#include <cstdio>
#include <jpeglib.h>

using testing::ElementsAre;
using Epub = EngineTest;

namespace {

constexpr uint32_t kRed = 0xFFFF0000;

// The length is given because the bytes include zeros, at which a plain literal would end.
const std::string kRedGif("GIF89a\1\0\1\0\x80\0\0\xFF\0\0\0\0\0,\0\0\0\0\1\0\1\0\0\2\2D\1\0;", 35);

// Gives a square JPEG in one even grey, 0x80 for each sample.
std::string greyJpeg(int side) {
    jpeg_compress_struct jpeg;
    jpeg_error_mgr errors;
    // The error handler has to be in place before jpeg_create_compress, which may already report
    // through it.
    jpeg.err = jpeg_std_error(&errors);
    jpeg_create_compress(&jpeg);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // The library allocates the buffer itself and may replace it as it grows. Pointer and size are
    // final after jpeg_finish_compress, and the caller frees the buffer.
    jpeg_mem_dest(&jpeg, &buffer, &size);
    jpeg.image_width = jpeg.image_height = side;
    jpeg.input_components = 1;
    jpeg.in_color_space = JCS_GRAYSCALE;
    // The defaults depend on the color space, so that is set first.
    jpeg_set_defaults(&jpeg);
    jpeg_start_compress(&jpeg, TRUE);
    std::vector<JSAMPLE> grey(side, 0x80);
    // jpeg_write_scanlines moves next_scanline on, which ends the loop. The same row serves for
    // the whole height.
    for (JSAMPROW row = grey.data(); jpeg.next_scanline < jpeg.image_height;)
        jpeg_write_scanlines(&jpeg, &row, 1);
    jpeg_finish_compress(&jpeg);
    jpeg_destroy_compress(&jpeg);
    const std::string bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

} // namespace

TEST_F(Epub, GivesMetadataAndCoverBeforeTheEngineStarts) {
    // Undoes the start made by the fixture, so opening, metadata and raw data are tried without a
    // running engine.
    eko_engine_destroy();
    Entries entries = epubOf(
        {"<p>text"}, "<dc:title> 书 &amp; 名 </dc:title><dc:creator>作者</dc:creator><meta name='cover' content='c'/>",
        "<item id='c' href='art/a%20b.png' media-type='image/png'/>");
    // The cover is found in steps: the meta names item c, its href art/a%20b.png is decoded and
    // then taken relative to the package's folder OPS. The bytes are no picture, as they are only
    // handed through.
    entries["OPS/art/a b.png"] = "bytes";
    ASSERT_EQ(openEpub(entries), 0);
    EkoBookMetaData* metadata = eko_book_get_metadata(m_book);
    EXPECT_STREQ(metadata->title, "书 & 名");
    EXPECT_STREQ(metadata->author, "作者");
    EkoObjectRawData* cover = eko_book_get_raw_data(m_book, metadata->coverPath);
    ASSERT_TRUE(cover);
    EXPECT_EQ(std::string(cover->bytes, cover->length), "bytes");
    eko_free_raw_data(cover);
    eko_free_metadata(metadata);

    // Without a title in the package the book takes the one passed to the open, while the page's
    // own title names its catalogue row.
    openEpub(epubOf({"<title>Page</title><p>text"}));
    metadata = eko_book_get_metadata(m_book);
    EXPECT_STREQ(metadata->title, "Given");
    eko_free_metadata(metadata);
    EXPECT_THAT(catalogTitles(), ElementsAre("Page"));
}

// A book made where case does not matter may spell a name in two ways; of two entries alike but for case, the first in
// the archive is the one.
TEST_F(Epub, FindsAnEntrySpelledInAnotherCaseOrForm) {
    Entries entries = epubOf({"<p>first", "<p>second"});
    entries.erase("OPS/text/0.xhtml");
    // The map sorts by byte and writeZip keeps that order. "TEXT" sorts before "Text", so the
    // upper-case entry comes first in the archive and must win.
    entries["OPS/TEXT/0.XHTML"] = "<p>upper";
    entries["OPS/Text/0.Xhtml"] = "<p>mixed";
    // A name that is the one asked for once it is normalised wins over one before it that differs in case.
    entries.erase("OPS/text/1.xhtml");
    entries["OPS/TEXT/1.xhtml"] = "<p>case";
    // A slash sorts before a backslash, so the entry differing in case precedes this one. With
    // slashes turned and the dot step dropped, this name equals OPS/text/1.xhtml exactly.
    entries["OPS\\text\\.\\1.xhtml"] = "<p>form";
    ASSERT_EQ(openEpub(entries), 0);
    ASSERT_EQ(eko_book_generate_chapters(m_book, -1, 0), 2);
    ASSERT_EQ(paginate(0), 1);
    EXPECT_EQ(textOf(0), "upper");
    ASSERT_EQ(paginate(1), 1);
    EXPECT_EQ(textOf(1), "form");
}

TEST_F(Epub, ReadsEachFileOfTheSpineOnceWhereItFirstComesAndSkipsAMissingOne) {
    Entries entries = epubOf({"<p>first", "<p>second"}, "",
                             "<item id='same' href='text/0.xhtml'/><item id='gone' href='gone.xhtml'/>");
    // The spine becomes gone, p1, same, p0, p1. The first is missing, and "same" is the file of
    // p0, so two chapters remain: the second page, then the first.
    std::string& package = entries["OPS/book.opf"];
    package.replace(package.find("<spine>"), 7,
                    "<spine><itemref idref='gone'/><itemref idref='p1'/><itemref idref='same'/>");
    ASSERT_EQ(openEpub(entries), 0);
    ASSERT_EQ(eko_book_generate_chapters(m_book, -1, 0), 2);
    ASSERT_EQ(paginate(0), 1);
    EXPECT_EQ(textOf(0), "second");
    ASSERT_EQ(paginate(1), 1);
    EXPECT_EQ(textOf(1), "first");
}

TEST_F(Epub, ReadsBothKindsOfCatalogueInChapterOrder) {
    // Thirty paragraphs push the heading to a later page, so its address can be told from the
    // start of the chapter. The last page is empty.
    const std::vector<std::string> pages{"<p>one", repeated("<p>filler", 30) + "<h2 id='注'>late</h2>", "<body/>"};
    Entries withNcx = epubOf(pages, "", "<item id='n' href='toc.ncx' media-type='application/x-dtbncx+xml'/>");
    // The navPoint is left open, so that the caller can nest another one inside it before closing
    // both.
    const auto point = [](const std::string& title, const std::string& source) {
        return "<navPoint><navLabel><text>" + title + "</text></navLabel><content src='" + source + "'/>";
    };
    // B is listed before A to show that rows come out in chapter order. The fragment is
    // percent-encoded here and plain in the other catalogue, yet both must reach the same heading.
    withNcx["OPS/toc.ncx"] = "<ncx><head><meta name='a'/></head><navMap>" + point("B", "text/1.xhtml") +
                             point("C", "text/1.xhtml#%E6%B3%A8") + "</navPoint></navPoint>" +
                             point("A", "text/0.xhtml") + "</navPoint>" + point("Gone", "gone.xhtml") +
                             "</navPoint></navMap></ncx>";
    Entries withNav = epubOf(pages, "", "<item id='n' href='text/nav.xhtml' properties='nav'/>");
    // The landmarks list comes first and must be passed over. B is a label without a link and
    // takes its chapter from C, the entry under it.
    withNav["OPS/text/nav.xhtml"] =
        "<nav epub:type='landmarks'><ol><li><a href='2.xhtml'>No</a></li></ol></nav><nav epub:type='toc'><ol>"
        "<li><a href='0.xhtml'>A</a></li><li><span>B</span><ol><li><a "
        "href='1.xhtml#注'>C</a></li></ol></li></ol></nav>";

    for (const Entries& entries : {withNcx, withNav}) {
        openEpub(entries);
        ASSERT_THAT(catalogTitles(), ElementsAre("A", "B", ">C"));
        const int lastPage = paginate(1) - 1;
        EXPECT_GT(lastPage, 0);
        EXPECT_EQ(eko_book_get_page_by_uri(m_book, catalog().back().uri.c_str()), lastPage);
        // An unknown fragment still leads to its chapter, at the first page.
        EXPECT_EQ(eko_book_get_page_by_uri(m_book, "OPS/text/1.xhtml#unknown"), 0);
        EXPECT_EQ(paginate(2), 0);
    }
}

// What the reader shows of each chapter: its name and its share of the book.
std::vector<std::tuple<std::string, float, float>> chaptersOf(EkoBookHandle book) {
    std::vector<std::tuple<std::string, float, float>> chapters;
    for (int chapter = 0; chapter < eko_book_get_chapter_count(book); ++chapter) {
        EkoChapterInfo* info = eko_book_get_chapter_info(book, chapter);
        chapters.emplace_back(info->title, info->start, info->end);
        eko_free_chapter_info(info);
    }
    return chapters;
}

TEST_F(Epub, NamesItsChaptersAlikeHoweverItsContentsAreReadInParts) {
    const std::vector<std::string> pages{"<p>cover", "<p>one", "<p>one, later", "<p>two", "<p>three"};
    const auto link = [](int page, const std::string& title) {
        return "<a href='" + std::to_string(page) + ".xhtml'>" + title + "</a>";
    };
    // A cover that the catalogue may leave out, a part that names the chapter of its first section, a second entry of
    // one chapter, a page that carries on the one before, landmarks before the table of contents, and a page that is
    // not XML. The first chapters are known early when the first entries name them all. A long catalogue is read
    // alike whether its first entries come early in it or late.
    const std::string filler = "<!-- " + std::string(40 << 10, 'x') + " -->";
    for (const auto& [namesCover, before, after] :
         {std::tuple(false, "", ""), std::tuple(true, "", ""), std::tuple(true, filler.c_str(), ""),
          std::tuple(false, "", filler.c_str())}) {
        // The entries are Part, One, Again, Two and Three, with Cover in front in two of the
        // cases.
        const std::string lists =
            std::string(before) + "<nav epub:type='landmarks'><ol><li>" + link(3, "Start") + "</li></ol></nav>" +
            "<nav epub:type='toc'><ol>" + (namesCover ? "<li>" + link(0, "Cover") + "</li>" : "") +
            "<li><span>Part</span><ol><li>" + link(1, "One") + "</li></ol></li><li>" + link(1, "Again") + "</li><li>" +
            link(3, "Two") + "</li><li>" + link(4, "Three") + "</li></ol></nav>" + after;
        const std::string xml = "<html xmlns='http://www.w3.org/1999/xhtml' xmlns:epub='http://www.idpf.org/2007/ops'>"
                                "<body>" +
                                lists + "</body></html>";
        // The second form is not valid XML: its entity is undeclared and the epub prefix is
        // unbound. It must give the same names.
        for (const std::string& navigation : {xml, "<html><body>&nbsp;" + lists + "</body></html>"}) {
            SCOPED_TRACE(navigation.substr(0, 200));
            Entries entries = epubOf(pages, "", "<item id='n' href='text/nav.xhtml' properties='nav'/>");
            entries["OPS/text/nav.xhtml"] = navigation;
            writeZip(m_folder / "book.epub", entries);
            // openPath is used because openEpub would generate the chapters at once, and this test
            // needs to ask for them in parts.
            ASSERT_EQ(openPath(m_folder / "book.epub"), 0);
            EXPECT_EQ(eko_book_generate_chapters(m_book, -1, 0), 5);
            const auto whole = chaptersOf(m_book);
            const std::vector<std::string> wholeCatalog = catalogTitles();
            EXPECT_EQ(wholeCatalog.size(), namesCover ? 6 : 5);
            EXPECT_EQ(wholeCatalog.back(), "Three");
            EXPECT_EQ(std::get<0>(whole[0]), namesCover ? "Cover" : "Given");
            // Part and One both point at page 1 and the first entry gives the name. Page 2 has no
            // entry and carries on with the name before it.
            EXPECT_EQ(std::get<0>(whole[1]), "Part");
            EXPECT_EQ(std::get<0>(whole[2]), "Part");

            for (const int first : {1, 2, 4}) {
                // Reopening gives a book without chapters, so each round starts from nothing.
                ASSERT_EQ(openPath(m_folder / "book.epub"), 0);
                EXPECT_EQ(eko_book_get_chapter_count(m_book), 0);
                EXPECT_EQ(eko_book_generate_chapters(m_book, first, 0), first);
                EXPECT_EQ(eko_book_has_all_chapters(m_book), 0);
                // Names and shares must be final from the first part on. A share corrected later
                // would differ from the whole reading here.
                EXPECT_EQ(chaptersOf(m_book), std::vector(whole.begin(), whole.begin() + first)) << first;
                EXPECT_GT(paginate(first - 1), 0);
                // Asks for one chapter more each time until the book says it has them all.
                while (eko_book_has_all_chapters(m_book) == 0)
                    eko_book_generate_chapters(m_book, eko_book_get_chapter_count(m_book) + 1, 0);
                EXPECT_EQ(chaptersOf(m_book), whole);
                EXPECT_EQ(catalogTitles(), wholeCatalog);
            }
        }
    }
}

TEST_F(Epub, AppliesTheCascade) {
    // The page's style element follows the linked sheet, so its 3em beats the sheet's 1em at equal
    // weight. The two sheets import each other, which must come to an end. If the hover or print
    // rules were applied, paragraphs would vanish.
    openPage(
        "<link rel='stylesheet' href='../s.css'/><style>p.late { margin-left: 3em } p:hover { display: none }</style>"
        "<p>Plain</p><p class='x late'>Later</p><p id='id' class='late'>Id</p><div><div><p class='in'>Nested</p></div>"
        "</div><p class='in'>Outside</p><p class='weighty' style='margin-left:0'>Important</p>"
        "<div style='text-align:right;font-size:200%'><p>Inherited</p></div><p class='gone'>Hidden</p>"
        "<p>汉字</p><p style='text-indent:0'>顶格</p>",
        {{"OPS/s.css", "@import 'more.css'; /* } */ body { font-size: 9px; margin: 5em } #id { margin-left: 72px }"
                       "p { margin: 0 } p.late { margin-left: 1em } @media print { p { display: none } }"
                       ".weighty { margin-left: 2em !important }"},
         {"OPS/more.css", "@import 's.css'; body div .in { margin-left: 4em } .gone { display: none }"}});

    // Expected left edges in ems. 72px at 16px to the em is 4.5, and the id outweighs the class.
    // The important 2em beats the style attribute, and Chinese text is indented by two ems unless
    // text-indent says otherwise.
    const std::pair<const char*, double> indents[] = {{"Plain", 0},   {"Later", 3},     {"Id", 4.5}, {"Nested", 4},
                                                      {"Outside", 0}, {"Important", 2}, {"汉字", 2}, {"顶格", 0}};
    for (const auto& [text, ems] : indents)
        EXPECT_NEAR(rectOf(text).left, kContent.left + ems * kEm, 3) << text;
    EXPECT_EQ(rectOf("Inherited").right, kContent.right);
    // The 200% set on the div reaches the paragraph inside, so its line is twice as high.
    EXPECT_NEAR(rectOf("Inherited").bottom - rectOf("Inherited").top,
                2 * (rectOf("Plain").bottom - rectOf("Plain").top), 2);
    EXPECT_THAT(textOf(), testing::Not(testing::HasSubstr("Hidden")));
}

TEST_F(Epub, SetsTablesAsAGridWhileTheyFitAndLosesNoTextWhenTheyDoNot) {
    openPage("<table><tr><td rowspan='2'>A</td><td>B</td></tr><tr><td>C</td></tr></table>");
    EXPECT_EQ(rectOf("A").top, rectOf("B").top);
    // A fills the first column of both rows, which moves C into the second, under B.
    EXPECT_EQ(rectOf("B").left, rectOf("C").left);
    EXPECT_GT(rectOf("B").left, rectOf("A").right);

    // 1200 characters at about 18 to a line of 670 pixels need some 67 lines, more than 2400
    // pixels, so the cell cannot fit on one page.
    const std::string tall = repeated("很高的单元格", 200);
    openPage("<table><caption>题</caption><tr><td>甲<td>" + tall +
             "<tr><td>乙<td><table><tr><td>内<td>表</table></table>" + "<table><tr>" + repeated("<td>wide", 30) +
             "</table>");
    // The text must come out in source order. The last table's thirty columns would get about 22
    // pixels each, less than one em.
    EXPECT_EQ(textOf(), "题甲" + tall + "乙内表" + repeated("wide", 30));
    expectInkInsideMargins();
}

TEST_F(Epub, KeepsAwkwardContentReadableAndOnThePage) {
    // Ninety letters without a blank leave no ordinary place to break the line.
    const std::string word = repeated("W", 90);
    // The declared encoding is false, since the bytes are UTF-8. The empty title and script must
    // not swallow the body, thirty nested lists must not push the text off the page, and huge or
    // negative sizes must stay within the margins.
    openPage(
        "<?xml version='1.0' encoding='gbk'?><html><head><title/><script src='a.js'/></head><body><a id='a'/>"
        "<pre>  a\n\n\t" +
        word + "</pre>" + repeated("<blockquote><ol><li>", 30) + "深" + repeated("</li></ol></blockquote>", 30) +
        "<p style='margin-left:-9em;text-indent:-9em;font-size:90em'>大</p>"
        "<p>x<sup>2</sup> <math><mi>y</mi><annotation>tex</annotation></math><![CDATA[<&>]]><unknown>1 < 2</b> & 汉\n"
        "字<img src='gone.png' alt='alt'/></body></html>after");
    EXPECT_EQ(textOf(), "a" + word + "深大x2y<&>1<2&汉字altafter");
    // A line break between two Chinese characters must leave no blank. This looks at the raw
    // sentences, since textOf would strip such a blank and hide it.
    EXPECT_THAT(sentenceTexts(), testing::Contains(testing::HasSubstr("汉字")));
    expectInkInsideMargins();
}

TEST_F(Epub, FitsPicturesOfEachFormatToThePage) {
    // Each case gives markup, file, color at the page's middle, width and height. Pictures are
    // drawn at twice their size, 50 by 20 as 100 by 40, unless the page limits them: 100 by 1000
    // is held to 1174 high and so 117 wide. The drawing of 6 by 8 fills 670, and 670 * 8 / 6 is
    // 893. Half-transparent red comes out with its red scaled by alpha, FF to 80.
    const std::tuple<std::string, std::string, uint32_t, int, int> cases[] = {
        {"<img src='p'/>", pngOf(50, 20, kRed), kRed, 100, 40},
        {"<p><img src='p' width='5000'/></p>", pngOf(100, 1000, 0x80FF0000), 0x80800000, 117, 1174},
        {"<img src='p' style='width:50%'/>", kRedGif, kRed, 335, 335},
        {"<img src='p'/>", greyJpeg(1600), 0xFF808080, 670, 670},
        {"<svg viewBox='0 0 6 8'><image width='6' height='8' xlink:href='p'/></svg>", pngOf(6, 8, kRed), kRed, 670,
         893}};
    for (const auto& [html, file, color, width, height] : cases) {
        SCOPED_TRACE(html);
        ASSERT_EQ(openPage(html, {{"OPS/text/p", file}}), 1);
        const EkoRectAreaStruct ink = inkOf(0).value();
        EXPECT_NEAR(ink.right - ink.left, width, 1);
        EXPECT_NEAR(ink.bottom - ink.top, height, 1);
        // The index is the middle row times the width plus the middle column, so the picture has
        // to cover the page's center.
        EXPECT_EQ(m_image.pixels[kPageHeight / 2 * kPageWidth + kPageWidth / 2], color);
    }
}

TEST_F(Epub, GivesEachPageOfPicturesAPlaceThatLeadsBackToIt) {
    // Doubled, the picture would be 1800 high. It is held to the page's 1174, so each one takes a
    // page of its own.
    const Entries picture{{"OPS/a.png", pngOf(30, 900, kRed)}};
    ASSERT_EQ(openPage("<div><img src='../a.png'/></div>", picture), 1);
    EXPECT_EQ(offsetOfPage(0), 0);

    const int pages = openPage(repeated("<p><img src='../a.png'/></p>", 6), picture);
    ASSERT_EQ(pages, 6);
    for (int page = 0; page < pages; ++page) {
        // These pages hold no text, yet each needs an offset of its own that leads back to it, and
        // offsets must rise from page to page.
        EXPECT_EQ(pageOfOffset(offsetOfPage(page)), page);
        EXPECT_TRUE(page == 0 || offsetOfPage(page) > offsetOfPage(page - 1));
    }
}

TEST_F(Epub, FindsLinksAndPicturesUnderAFinger) {
    openPage(
        "<p>Before.</p><p><a href='#note'>Note.</a></p><p><a href='http://example.org/OPS/text/0.xhtml'>Out.</a></p>"
        "<a href='../text/0.xhtml'><img src='../a.png'/></a><p id='note' style='page-break-before:always'>Here",
        {{"OPS/a.png", pngOf(300, 300, kRed)}});
    // The pointer frees the object with the engine's own function. A temporary lives to the end of
    // its full expression, so its address can be passed straight on.
    const auto objectAt = [&](int x, int y) {
        return std::unique_ptr<EkoObjectStruct, void (*)(EkoObjectStruct*)>(
            eko_book_get_object_at(m_book, 0, 0, 0, x, y), eko_free_object_info);
    };
    const EkoRectAreaStruct note = rectOf("Note");
    // The forced page break puts the target on the second page, so the link must lead to page 1.
    EXPECT_EQ(eko_book_get_page_by_uri(m_book, objectAt(note.left + 2, note.top + 2)->link->uri), 1);
    EXPECT_FALSE(objectAt(note.right + 2, note.top + 2));
    EXPECT_FALSE(objectAt(note.left + 2, rectOf("Before").top + 2));
    // The path of this outside address matches a chapter of the book, but it must not be taken for
    // one.
    EXPECT_EQ(eko_book_get_chapter_by_uri(m_book, objectAt(note.left + 2, rectOf("Out").top + 2)->link->uri), -7);

    const auto picture = objectAt(kPageWidth / 2, kPageHeight / 2);
    ASSERT_TRUE(picture && picture->image && picture->link);
    EXPECT_EQ(picture->kind, EKO_OBJECT_IMAGE);
    EXPECT_EQ(picture->image->flags & EKO_IMAGE_STATE_MASK, EKO_IMAGE_DISPLAYABLE);
    EXPECT_STREQ(picture->image->entryPath, "OPS/a.png");
    // 300 pixels drawn at twice their size.
    EXPECT_EQ(picture->rect->right - picture->rect->left, 600);
    EXPECT_EQ(eko_book_get_chapter_by_uri(m_book, picture->link->uri), 0);
}

TEST_F(Epub, ListsTheHeadingsOfASingleHtmlFile) {
    // The upper-case extension must be recognised too. The filler moves the second heading to the
    // last page, where its address has to lead.
    open("a.HTM", "<h2>One</h2>" + repeated("<p>filler", 30) + "<h3>Two</h3><p>end");
    ASSERT_THAT(catalogTitles(), ElementsAre("One", ">Two"));
    const int lastPage = paginate() - 1;
    EXPECT_EQ(eko_book_get_page_by_uri(m_book, catalog().back().uri.c_str()), lastPage);

    // Without headings the catalogue has one row, named by the title passed to the open.
    open("b.html", "<p>no heading");
    EXPECT_THAT(catalogTitles(), ElementsAre("Given"));
}
