/*
 * Reads the same package bytes with the full parser and with the quick scanner and compares the
 * results. The scanner may decline by returning nothing, and each case states whether it has to,
 * so a scanner that gives up too often fails as well as one that reads wrongly. Since both could
 * share a mistake, the plain package is also checked field by field against written values. The
 * constants and packageOf() build the package texts, and a case replaces just the part it is
 * about.
 */
#include "engine/formats/Package.h"

#include <gtest/gtest.h>
#include <ostream>

using eko::Package;

namespace eko {

// GoogleTest finds this through the namespace of its argument, so it has to stay in eko. With it,
// a failed comparison prints both packages in words.
void PrintTo(const Package& package, std::ostream* out) {
    *out << "spine " << package.hasSpine << " of " << package.referenceCount << ":";
    for (const SpineItem& item : package.spine)
        *out << " " << item.path << (item.isPicture ? " (picture)" : "");
    *out << "; cover " << package.coverPath << "; navigation " << package.navigationPath << "; ncx " << package.ncxPath
         << "; '" << package.title << "' by '" << package.creator << "' in '" << package.language << "'";
}

} // namespace eko

namespace {

// References are resolved against the folder of this path, so images/cover.jpg becomes
// OPS/images/cover.jpg.
const std::string kPath = "OPS/book.opf";

// Only the default namespace and the dc prefix are declared here. The case with an undeclared
// prefix depends on opf being absent, so do not add it. The spine comes with its own tags, unlike
// the metadata and the manifest, so that a case can leave it out, repeat it or put something
// before it.
std::string packageOf(const std::string& metadata, const std::string& manifest, const std::string& spine) {
    return "<?xml version='1.0' encoding='UTF-8'?><package xmlns='http://www.idpf.org/2007/opf' "
           "xmlns:dc='http://purl.org/dc/elements/1.1/'><metadata>" +
           metadata + "</metadata><manifest>" + manifest + "</manifest>" + spine + "</package>";
}

// No metadata names the cover here; it is found by its file name. Item b has an escaped space and
// a fragment, and its path must come out as OPS/text/b c.xhtml, with the space decoded and the
// fragment gone.
const std::string kItems = "<item id='c' href='images/cover.jpg' media-type='image/jpeg'/>"
                           "<item id='n' href='nav.xhtml' media-type='application/xhtml+xml' properties='nav'/>"
                           "<item id='a' href='text/a.xhtml' media-type='application/xhtml+xml'/>"
                           "<item id='b' href='text/b%20c.xhtml#top' media-type='application/xhtml+xml'/>"
                           "<item id='t' href='toc.ncx' media-type='application/x-dtbncx+xml'/>";
// The toc attribute gives the id of the ncx item, not its path.
const std::string kSpine = "<spine toc='t'><itemref idref='a'/><itemref idref='b'/></spine>";
const std::string kTitle = "<dc:title>A &amp; B</dc:title><dc:creator>C</dc:creator><dc:language>en</dc:language>";

} // namespace

// The quick reading must give what the parser gives, or leave the package to it.
TEST(Package, TheQuickReadingGivesWhatTheParserGivesOrLeavesItToIt) {
    struct Case {
        const char* what;
        std::string bytes;
        // True where the scanner has to give a result, false where it has to leave the package to
        // the parser.
        bool isScanned;
        // One case puts the package into a folder named toc.ncx. There the reference a/.. leads
        // back to the folder itself, whose name ends like that of a catalogue, and both readings
        // must take it the same way.
        std::string path = kPath;
    };
    // The cases marked true may be odd, with a spine in a comment, brackets in a title or an
    // itemref to an unknown id, but the scanner has to manage them. Those marked false hold
    // something it must notice and decline, such as character data, an id given twice or a tag
    // without its end. The UTF-16 text is given with its length of 10 because it contains NUL
    // bytes, and without the length the string would end at the first of them.
    const std::vector<Case> cases{
        {"plain", packageOf(kTitle, kItems, kSpine), true},
        {"prefixed names, double quotes, upper case",
         "<?xml version=\"1.0\"?><opf:package xmlns:opf=\"http://www.idpf.org/2007/opf\"><opf:metadata "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:Title>T</dc:Title><opf:meta name=\"cover\" "
         "content=\"c\"/></opf:metadata><opf:manifest><opf:ITEM ID=\"c\" href=\"c.png\" media-type=\"image/png\"/>"
         "<opf:item id=\"a\" href=\"a.xhtml\"/></opf:manifest><opf:spine><opf:itemref opf:idref=\"a\"/></opf:spine>"
         "</opf:package>",
         true},
        {"an item without a media type, a first page that is not linear, a reference to nothing",
         packageOf("", "<item id='a' href='a.html'/><item id='b' href='b.html' media-type='text/html'/>",
                   "<spine><itemref idref='gone'/><itemref idref='a' linear='no'/><itemref idref='b'/></spine>"),
         true},
        {"brackets in the text and a backslash in a reference",
         packageOf("<dc:title>[1] A]</dc:title>", "<item id='a' href='text\\a.xhtml'/>",
                   "<spine><itemref idref='a'/></spine>"),
         true},
        {"a comment that holds a spine",
         packageOf(kTitle, kItems, "<!-- <spine><itemref idref='b'/></spine> -->" + kSpine), true},
        {"an empty spine before the real one, and one inside it",
         packageOf("", kItems, "<spine/><spine><spine><itemref idref='b'/></spine><itemref idref='a'/></spine>"), true},
        {"no spine", packageOf(kTitle, kItems, ""), true},
        {"references that lead out of the book or are not plain paths",
         packageOf("",
                   "<item id='x' href='../../x.html'/>"
                   "<item id='y' href='http://a/y.html'/><item id='z' href=' ./text//z.xhtml'/>",
                   "<spine><itemref idref='x'/><itemref idref='y'/><itemref idref='z'/></spine>"),
         true},
        {"a cover found by its name, a catalogue by its extension, the last cover named",
         packageOf("<meta name='cover' content='x'/><meta name='cover' content='p2'/>",
                   "<item id='p1' href='Cover.PNG' media-type='image/png'/><item id='p2' href='p2.gif' "
                   "media-type='image/gif'/><item id='t' href='a/../toc.ncx'/><item id='a' href='a.xhtml'/>",
                   "<spine><itemref idref='a'/></spine>"),
         true},
        {"references that take the end of their path from the package's",
         packageOf("", "<item id='a' href='a/..'/><item id='b' href='#b'/><item id='c' href='c.xhtml'/>",
                   "<spine><itemref idref='c'/></spine>"),
         true, "toc.ncx/book.opf"},
        {"character data that holds a spine",
         packageOf(kTitle, kItems, "<x><![CDATA[<spine><itemref idref='b'/></spine>]]></x>" + kSpine), false},
        {"a document type with an entity",
         "<?xml version='1.0'?><!DOCTYPE package [<!ENTITY e 'a'>]>" + packageOf("", kItems, kSpine).substr(21), false},
        {"a reference in a reference", packageOf("", "<item id='a' href='a&amp;b.xhtml'/>", kSpine), false},
        {"an entity of HTML's", packageOf("<dc:title>A&nbsp;B</dc:title>", kItems, kSpine), false},
        {"tags that do not match", packageOf(kTitle, kItems, "<spine><itemref idref='a'></spine>"), false},
        {"an id twice",
         packageOf("", kItems + "<item id='a' href='text/other.xhtml' media-type='application/xhtml+xml'/>", kSpine),
         false},
        {"a title after the manifest", packageOf("", kItems, kSpine + "<dc:title>Late</dc:title>"), false},
        {"a prefix that is not declared", packageOf("", "<opf:item id='a' href='a.xhtml'/>", kSpine), false},
        {"another encoding", "<?xml version='1.0' encoding='GBK'?>" + packageOf(kTitle, kItems, kSpine).substr(39),
         false},
        {"UTF-16", std::string("\xFF\xFE<\0p\0/\0>\0", 10), false},
        {"the end of character data in the text", packageOf("<dc:title>a ]]> b</dc:title>", kItems, kSpine), false},
        {"a line end in a value", packageOf("", "<item id='a' href='text/\na.xhtml'/>", kSpine), false},
        {"a manifest inside the title", packageOf("<dc:title>T<manifest/></dc:title>", kItems, kSpine), false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // The parser runs on each case, also on those the scanner declines, so it has to return
        // from malformed input too.
        const Package parsed = eko::readPackage(test.bytes, test.path);
        const std::optional<Package> scanned = eko::scanPackage(test.bytes, test.path);
        // Checked in both directions: a result where none is expected is as much a failure as none
        // where one is expected.
        EXPECT_EQ(scanned.has_value(), test.isScanned);
        if (scanned)
            EXPECT_EQ(*scanned, parsed);
    }

    // What the plain package gives, so that both readings cannot be wrong alike.
    const Package plain = *eko::scanPackage(packageOf(kTitle, kItems, kSpine), kPath);
    EXPECT_TRUE(plain.hasSpine);
    EXPECT_EQ(plain.referenceCount, 2);
    // The spine follows the order of the itemrefs and holds neither the cover nor the two
    // catalogues, which are in the manifest only.
    EXPECT_EQ(plain.spine, (std::vector<eko::SpineItem>{{"OPS/text/a.xhtml", false}, {"OPS/text/b c.xhtml", false}}));
    EXPECT_EQ(plain.coverPath, "OPS/images/cover.jpg");
    EXPECT_EQ(plain.navigationPath, "OPS/nav.xhtml");
    EXPECT_EQ(plain.ncxPath, "OPS/toc.ncx");
    // The entity in the title has to be resolved, not copied.
    EXPECT_EQ(plain.title, "A & B");
    EXPECT_EQ(plain.creator, "C");
    EXPECT_EQ(plain.language, "en");
}
