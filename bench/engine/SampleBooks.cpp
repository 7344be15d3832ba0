/*
 * Makes up books of a wanted size: a Chinese text novel and an English EPUB. Nothing in their
 * contents depends on the clock or on chance, since the generators are seeded with chapter
 * numbers, so the same size gives the same text every time. For the EPUB, each turn of the loop
 * makes a page and sometimes a picture, adds their weight to a running total and hands them to the
 * archive, while the manifest, spine and both tables of contents grow alongside. Those lists are
 * added after the last chapter, when they are complete. The archive keeps every entry's bytes in
 * memory and writes them when it is closed.
 */
#include "SampleBooks.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <fstream>
#include <random>
#include <zip.h>
#include <zlib.h>

namespace {

constexpr int kSampleParagraphsPerChapter = 80;
// Counts the markup too and is measured before compression. A page ends with the first whole
// paragraph that reaches it, so pages run slightly over.
constexpr int kEpubChapterBytes = 20'000;
constexpr int kChaptersPerPicture = 25;
constexpr int kPictureWidth = 400;
constexpr int kPictureHeight = 260;

// Cairo hands over the PNG in pieces, in order, and passes the target string back as the untyped
// first argument.
cairo_status_t appendBytes(void* bytes, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(bytes)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Bands of colour with the grain of a photograph, which a PNG cannot shrink much, different for every seed.
std::string pictureBytes(unsigned seed) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kPictureWidth, kPictureHeight);
    // Cairo asks for a flush before the pixels are touched directly, and for mark_dirty
    // afterwards, so that it does not work from stale contents.
    cairo_surface_flush(surface);
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    // The stride is in bytes and may exceed four times the width, so a row is found by byte offset
    // and cast only then.
    const int stride = cairo_image_surface_get_stride(surface);
    std::mt19937 random(seed);
    for (int y = 0; y < kPictureHeight; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(pixels + y * stride);
        for (int x = 0; x < kPictureWidth; ++x) {
            // A wave down the rows, from 0 to 1; the seed shifts its phase, so the bands lie
            // elsewhere in each picture.
            const double sky = std::sin(y * 0.02 + seed) * 0.5 + 0.5;
            // From 0 to 47, drawn once for a pixel and added to all three of its channels, so the
            // grain changes brightness more than hue.
            const int grain = static_cast<int>(random() % 48);
            const auto channel = [&](double base) {
                // A base of 0.4 with a grain of 20 gives 0.4 * 200 + 20 = 100. The limit of 255
                // keeps a channel within its eight bits, as a larger value would spill into its
                // neighbour after the shift.
                return static_cast<uint32_t>(std::min(255.0, base * 200 + grain));
            };
            // RGB24 holds red in bits 16 to 23, green in 8 to 15 and blue in the lowest eight.
            // Blue falls from 0.7 to 0.46 across 97 columns and then starts again, which gives
            // upright bands.
            row[x] = channel(sky * 0.6) << 16 | channel(0.4 + sky * 0.3) << 8 | channel(0.7 - (x % 97) / 400.0);
        }
    }
    cairo_surface_mark_dirty(surface);
    std::string bytes;
    cairo_surface_write_to_png_stream(surface, appendBytes, &bytes);
    cairo_surface_destroy(surface);
    return bytes;
}

const char* const kWords[] = {
    "the",      "sea",        "ship",     "wind",     "deck",     "mast",     "sail",    "morning", "night",
    "captain",  "mate",       "harbour",  "water",    "grey",     "cold",     "long",    "old",     "quiet",
    "heavy",    "white",      "dark",     "still",    "slow",     "far",      "low",     "high",    "black",
    "came",     "went",       "looked",   "said",     "stood",    "turned",   "heard",   "waited",  "watched",
    "thought",  "knew",       "felt",     "took",     "gave",     "kept",     "left",    "found",   "carried",
    "pulled",   "climbed",    "walked",   "slept",    "asked",    "answered", "and",     "but",     "or",
    "as",       "if",         "when",     "while",    "though",   "before",   "after",   "under",   "over",
    "across",   "along",      "into",     "from",     "with",     "without",  "toward",  "beyond",  "against",
    "through",  "behind",     "beside",   "above",    "below",    "a",        "an",      "his",     "her",
    "their",    "our",        "every",    "no",       "some",     "each",     "that",    "this",    "those",
    "these",    "one",        "rope",     "lamp",     "bell",     "boot",     "bread",   "letter",  "rail",
    "ladder",   "galley",     "cabin",    "hold",     "barrel",   "oar",      "whale",   "boat",    "line",
    "iron",     "harpoon",    "chart",    "compass",  "watch",    "storm",    "fog",     "ice",     "rain",
    "shore",    "island",     "cape",     "current",  "tide",     "wave",     "swell",   "spray",   "salt",
    "star",     "moon",       "sun",      "cloud",    "sky",      "man",      "men",     "boy",     "cook",
    "sailor",   "stranger",   "friend",   "brother",  "father",   "widow",    "priest",  "master",  "face",
    "hand",     "eye",        "voice",    "heart",    "head",     "shoulder", "back",    "step",    "word",
    "name",     "silence",    "laughter", "again",    "never",    "always",   "once",    "soon",    "then",
    "there",    "here",       "now",      "almost",   "only",     "even",     "perhaps", "strange", "bright",
    "hollow",   "narrow",     "broad",    "wet",      "warm",     "tired",    "patient", "certain", "sudden",
    "pale",     "remembered", "forgot",   "wondered", "believed", "doubted",  "feared",  "hoped",   "wished",
    "promised", "refused",    "smoke",    "timber",   "canvas",   "anchor",   "keel",    "hull",    "bow",
    "stern",    "wake",       "horizon",  "north",    "south",    "east",     "west",    "hour",    "day",
    "week",     "year",       "voyage",   "journey",  "story",    "song",     "prayer",  "dream",   "fire",
    "coal",
};
// Taken from the array, so words can be added freely. A change in the count alters every title and
// sentence picked by remainder, and figures from before and after then belong to different books.
constexpr size_t kWordCount = sizeof kWords / sizeof *kWords;

// Draws from the caller's generator, so the number and order of draws here decide all the text
// that follows in the same chapter.
std::string sentence(std::mt19937& random) {
    std::string text;
    // From 6 to 21 words.
    const size_t length = 6 + random() % 16;
    for (size_t word = 0; word < length; ++word) {
        std::string next = kWords[random() % kWordCount];
        if (word == 0)
            next[0] = static_cast<char>(std::toupper(next[0]));
        // No separator before the first word; after that, about one in nine is a comma and the
        // rest are spaces.
        text += (word == 0 ? "" : random() % 9 == 0 ? ", " : " ") + next;
    }
    return text + (random() % 7 == 0 ? "?" : ".");
}

// Worked out from the number alone, without a generator, so the page's title, its heading and both
// tables of contents agree. Chapter 1 takes words 1 and 7: "Chapter 1. sea and morning".
std::string chapterTitle(int chapter) {
    return "Chapter " + std::to_string(chapter) + ". " + kWords[chapter % kWordCount] + " and " +
           kWords[(chapter * 7) % kWordCount];
}

// Seeded with the chapter number, so a chapter's prose is the same in a small sample and a large
// one. The picture's path is relative to the OEBPS folder; an empty one means a page without a
// picture.
std::string chapterPage(int chapter, const std::string& picture) {
    std::mt19937 random(chapter);
    std::string page = "<?xml version='1.0' encoding='utf-8'?>\n<!DOCTYPE html>\n"
                       "<html xmlns='http://www.w3.org/1999/xhtml'><head><title>" +
                       chapterTitle(chapter) +
                       "</title><link rel='stylesheet' href='../style.css'/></head><body>\n<h1>" +
                       chapterTitle(chapter) + "</h1>\n";
    // The size is checked between paragraphs, so no paragraph is cut off.
    for (int paragraph = 0; page.size() < kEpubChapterBytes; ++paragraph) {
        const bool isSpoken = random() % 4 == 0;
        page += isSpoken ? "<p>\u201c" : "<p>";
        for (size_t count = 2 + random() % 5; count > 0; --count)
            page += sentence(random) + (count > 1 ? " " : "");
        page += isSpoken ? "\u201d</p>\n" : "</p>\n";
        // The picture follows the fourth paragraph. Four paragraphs are far from filling a page,
        // so the loop cannot end before this point. The page lies in text/, hence the step up in
        // the address.
        if (!picture.empty() && paragraph == 3)
            page += "<div class='figure'><img src='../" + picture + "' alt=''/></div>\n";
    }
    return page + "</body></html>\n";
}

// What the entry will weigh in the archive, which compresses it as this does.
uint64_t compressedSize(const std::string& bytes) {
    // The largest size the compressed data could need. compress2 reads it as the room available
    // and overwrites it with the length really used, which is what is returned.
    uLongf size = compressBound(bytes.size());
    std::string compressed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(compressed.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
              bytes.size(), Z_DEFAULT_COMPRESSION);
    return size;
}

// Entries are added in order, the type first and stored, and must live until the archive is closed.
class ZipWriter {
public:
    // An archive that cannot be opened leaves a null pointer here; add and close then return
    // false, so the caller needs no separate check.
    explicit ZipWriter(const std::string& path)
        : m_archive(zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, nullptr)) {}

    // Takes the bytes by value so that they can be moved into the writer, which must own them
    // until close. False means that the entry was not added or could not be set to stored.
    bool add(const std::string& name, std::string bytes, bool compress = true) {
        if (!m_archive)
            return false;
        // The source made below only points at these bytes, and libzip reads them when the archive
        // is closed. A deque leaves its elements in place as it grows at the end; a vector would
        // move them, and short strings, which hold their characters inside themselves, would leave
        // dangling pointers.
        const std::string& kept = m_bytes.emplace_back(std::move(bytes));
        zip_source_t* source = zip_source_buffer(m_archive, kept.data(), kept.size(), 0);
        const zip_int64_t index = source ? zip_file_add(m_archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        // A successful add hands the source over to the archive, so it is freed here only when the
        // add failed.
        if (index < 0) {
            zip_source_free(source);
            return false;
        }
        return compress || zip_set_file_compression(m_archive, index, ZIP_CM_STORE, 0) == 0;
    }

    // This is where libzip compresses and writes the entries. After a failed zip_close the archive
    // still exists and has to be discarded. The pointer is cleared either way, so the destructor
    // does not release it a second time.
    bool close() {
        const bool closed = m_archive && zip_close(m_archive) == 0;
        if (!closed && m_archive)
            zip_discard(m_archive);
        m_archive = nullptr;
        return closed;
    }

    // A writer that was never closed drops its changes instead of writing them. The kept bytes are
    // members and so outlive this body.
    ~ZipWriter() {
        if (m_archive)
            zip_discard(m_archive);
    }

private:
    zip_t* m_archive;
    std::deque<std::string> m_bytes;
};

} // namespace

bool writeSampleNovel(const std::string& path, int megabytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    // Megabytes of 1,048,576 bytes, widened before the shift so that large sizes do not overflow
    // an int.
    const uint64_t size = static_cast<uint64_t>(megabytes) << 20;
    // A line comes to some 220 bytes, as each Chinese character takes three in UTF-8, so it fits
    // with room to spare.
    char line[512];
    // The size is checked between chapters, so the file ends with a whole chapter and may run over
    // by part of one. A failed write ends the loop through good().
    for (int chapter = 1; file.good() && static_cast<uint64_t>(file.tellp()) < size; ++chapter) {
        file << "第" << chapter << "章 渡口的灯\n";
        for (int paragraph = 1; paragraph <= kSampleParagraphsPerChapter; ++paragraph) {
            std::snprintf(line, sizeof line,
                          "那是他走到第%d个渡口的第%d天。河面上起了薄雾，对岸的灯一盏一盏亮起来，"
                          "船家把缆绳绕在木桩上，回头问道：“今晚还过河吗？”他望着水面，没有立刻回答。\n",
                          chapter, paragraph);
            file << line;
        }
    }
    // Flushed first, so that an error in writing the last buffered bytes still shows in the
    // result.
    return file.flush().good();
}

// The size is that of the file, within a chapter.
bool writeSampleEpub(const std::string& path, int megabytes) {
    const uint64_t size = static_cast<uint64_t>(megabytes) << 20;
    ZipWriter zip(path);
    // EPUB wants this entry first and uncompressed, so that the type can be read at a fixed place
    // near the start of the file. The &= runs each add whatever came before and remembers any
    // failure.
    bool ok = zip.add("mimetype", "application/epub+zip", false);
    ok &= zip.add("META-INF/container.xml",
                  "<?xml version='1.0'?>\n<container version='1.0' "
                  "xmlns='urn:oasis:names:tc:opendocument:xmlns:container'><rootfiles><rootfile "
                  "full-path='OEBPS/content.opf' media-type='application/oebps-package+xml'/></rootfiles></container>");
    ok &= zip.add("OEBPS/style.css", "body { margin: 0 } h1 { text-align: center } .figure { text-align: center }");

    std::string cover = pictureBytes(0);
    // Taken before the move below empties the string. The total counts pictures and chapter pages;
    // the small fixed entries and the lists are left out.
    uint64_t written = cover.size();
    ok &= zip.add("OEBPS/images/cover.png", std::move(cover), false);
    std::string manifest = "<item id='cover' href='images/cover.png' media-type='image/png' properties='cover-image'/>"
                           "<item id='css' href='style.css' media-type='text/css'/>"
                           "<item id='nav' href='nav.xhtml' media-type='application/xhtml+xml' properties='nav'/>"
                           "<item id='ncx' href='toc.ncx' media-type='application/x-dtbncx+xml'/>\n";
    std::string spine, nav, ncx;
    // Stops at the first entry that fails, or once the total reaches the size; the last chapter
    // may carry it past.
    for (int chapter = 1; ok && written < size; ++chapter) {
        const std::string id = "c" + std::to_string(chapter);
        const std::string href = "text/" + id + ".xhtml";
        std::string picture;
        // Chapters 2, 27, 52 and so on get a picture, each with its own seed.
        if (chapter % kChaptersPerPicture == 2) {
            picture = "images/picture-" + std::to_string(chapter) + ".png";
            std::string bytes = pictureBytes(chapter);
            // Pictures are stored as they are, so their full length is their weight in the
            // archive, unlike the pages below.
            written += bytes.size();
            ok &= zip.add("OEBPS/" + picture, std::move(bytes), false);
            manifest += "<item id='p" + std::to_string(chapter) + "' href='" + picture + "' media-type='image/png'/>\n";
        }
        std::string page = chapterPage(chapter, picture);
        written += compressedSize(page);
        ok &= zip.add("OEBPS/" + href, std::move(page));
        manifest += "<item id='" + id + "' href='" + href + "' media-type='application/xhtml+xml'/>\n";
        spine += "<itemref idref='" + id + "'/>\n";
        nav += "<li><a href='" + href + "'>" + chapterTitle(chapter) + "</a></li>\n";
        ncx += "<navPoint id='n" + id + "' playOrder='" + std::to_string(chapter) + "'><navLabel><text>" +
               chapterTitle(chapter) + "</text></navLabel><content src='" + href + "'/></navPoint>\n";
    }
    // The ids here must match those in the manifest: the spine names the chapters c1, c2 and so
    // on, and its toc names the ncx entry.
    ok &= zip.add("OEBPS/content.opf",
                  "<?xml version='1.0' encoding='utf-8'?>\n<package xmlns='http://www.idpf.org/2007/opf' version='3.0' "
                  "unique-identifier='id'><metadata xmlns:dc='http://purl.org/dc/elements/1.1/'>"
                  "<dc:identifier id='id'>sample-" +
                      std::to_string(megabytes) +
                      "</dc:identifier><dc:title>The Long Watch</dc:title><dc:creator>A. Sample</dc:creator>"
                      "<dc:language>en</dc:language><meta name='cover' content='cover'/></metadata>\n<manifest>" +
                      manifest + "</manifest>\n<spine toc='ncx'>" + spine + "</spine></package>\n");
    ok &=
        zip.add("OEBPS/nav.xhtml", "<?xml version='1.0' encoding='utf-8'?>\n<html xmlns='http://www.w3.org/1999/xhtml' "
                                   "xmlns:epub='http://www.idpf.org/2007/ops'><head><title>Contents</title></head>"
                                   "<body><nav epub:type='toc'><ol>\n" +
                                       nav + "</ol></nav></body></html>\n");
    ok &= zip.add("OEBPS/toc.ncx", "<?xml version='1.0' encoding='utf-8'?>\n<ncx "
                                   "xmlns='http://www.daisy.org/z3986/2005/ncx/' version='2005-1'><navMap>\n" +
                                       ncx + "</navMap></ncx>\n");
    // Closing comes first, so it happens even after a failed add; the result is then still false.
    return zip.close() && ok;
}
