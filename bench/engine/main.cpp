// Measures the engine through its C interface, with the app's settings. Prints one line of JSON.

#include "SampleBooks.h"
#include "engine/ReaderSetup.h"

#include <algorithm>
#include <cairo.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Bounds the pictures that a long book leaves on disk; pages beyond it are still rendered and
// measured.
constexpr int kPagesAsPng = 40;

struct Options {
    std::string book;
    int sampleMegabytes = 0; // instead of a book
    bool sampleIsEpub = false;
    std::string samplePath; // where the sample is kept; else it is written to a scratch file and removed
    std::string textFile;
    std::string pngDirectory;
    bool firstPageOnly = false;
};

// Gives nothing for an unknown option, an option without its value, or anything but exactly one
// source, a book or a sample. The caller then prints the usage.
std::optional<Options> parseOptions(const std::vector<std::string>& arguments) {
    Options options;
    for (size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        // An option that comes last without its value matches no branch that needs one and, as it
        // starts with two dashes, ends in the refusal below.
        const bool hasValue = index + 1 < arguments.size();
        if (argument == "--first-page")
            options.firstPageOnly = true;
        else if (argument == "--text" && hasValue)
            options.textFile = arguments[++index];
        else if (argument == "--png" && hasValue)
            options.pngDirectory = arguments[++index];
        else if ((argument == "--sample" || argument == "--sample-epub") && hasValue && options.book.empty()) {
            options.sampleIsEpub = argument == "--sample-epub";
            // atoi gives 0 for text that is no number. Raising that to 1 keeps 0 free to mean that
            // no sample was asked for.
            options.sampleMegabytes = std::max(1, std::atoi(arguments[++index].c_str()));
        } else if (argument == "--keep" && hasValue)
            options.samplePath = arguments[++index];
        else if (options.book.empty() && !argument.starts_with("--"))
            options.book = argument;
        else
            return std::nullopt;
    }
    // The two sides are equal when neither a book nor a sample was given, and also when both were;
    // either way the arguments are refused.
    return options.book.empty() == (options.sampleMegabytes == 0) ? std::nullopt : std::optional(options);
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Sorts its own copy, so the caller's samples keep their order. An even count gives the upper of
// the middle two: 1, 2, 3, 4 gives 3. No samples give 0.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Follows only the next links from the first node, then gives the whole list back to the engine,
// so no node may be used after that.
int countCatalog(EkoBookHandle book) {
    int count = 0;
    EkoCatalogNode* catalog = eko_book_get_catalog(book);
    for (const EkoCatalogNode* node = catalog; node; node = node->next)
        ++count;
    eko_free_catalog(catalog);
    return count;
}

// The surface borrows the image's pixels instead of copying them, so the image must outlive it,
// and the white background is painted into the image itself.
bool writePng(PageImage& image, const std::string& directory, int number) {
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(image.pixels.data()), CAIRO_FORMAT_ARGB32,
                                            kPageWidth, kPageHeight, kPageWidth * 4);
    cairo_t* cairo = cairo_create(surface);
    // Paints the white beneath what is already drawn; the default operator would cover the page.
    cairo_set_operator(cairo, CAIRO_OPERATOR_DEST_OVER);
    cairo_set_source_rgb(cairo, 1, 1, 1);
    cairo_paint(cairo);
    cairo_destroy(cairo);

    char name[32];
    std::snprintf(name, sizeof name, "/page-%03d.png", number);
    std::error_code error;
    // The error is not looked at here: a directory that could not be made shows up as a failed
    // write of the picture.
    std::filesystem::create_directories(directory, error);
    const cairo_status_t status = cairo_surface_write_to_png(surface, (directory + name).c_str());
    cairo_surface_destroy(surface);
    return status == CAIRO_STATUS_SUCCESS;
}

struct Measurements {
    int chapters = 0;
    int pages = 0;
    double firstPage = 0;
    std::vector<double> paginations;
    std::vector<double> renders;
    bool wroteEverything = true;
};

// For the first page, a text file is read only as far as the first chapter that has one.
Measurements readBook(EkoBookHandle book, const Options& options, Clock::time_point processStart) {
    Measurements measured;
    // One image serves all pages, each render following the last in the same buffer.
    PageImage image;
    // Without --text the path is empty, the stream stays closed, and is_open() below skips the
    // text.
    std::ofstream text(options.textFile);
    const auto isDone = [&] { return options.firstPageOnly && measured.pages > 0; };
    // Finds chapters only when the loop reaches the end of the known ones. For the first page it
    // asks for just one more: with none known, chapter 0 asks for 1. Otherwise -1 asks for all of
    // them. If the count still does not pass the chapter, the book has ended.
    const auto isKnown = [&](int chapter) {
        if (chapter >= measured.chapters && eko_book_has_all_chapters(book) == 0)
            measured.chapters = eko_book_generate_chapters(book, options.firstPageOnly ? chapter + 1 : -1, 0);
        return chapter < measured.chapters;
    };

    measured.chapters = eko_book_get_chapter_count(book);
    for (int chapter = 0; isKnown(chapter) && !isDone(); ++chapter) {
        Clock::time_point start = Clock::now();
        const int pageCount = eko_book_paginate_chapter(book, chapter, 0, nullptr);
        measured.paginations.push_back(millisecondsSince(start));

        for (int page = 0; page < pageCount && !isDone(); ++page) {
            start = Clock::now();
            image.render(book, chapter, page);
            measured.renders.push_back(millisecondsSince(start));
            // Measured from the start handed in by main, so it includes starting the engine,
            // opening the book, finding the chapter and paginating it. It is taken before any text
            // or picture is written.
            if (++measured.pages == 1)
                measured.firstPage = millisecondsSince(processStart);

            if (text.is_open()) {
                for (const PageSentence& sentence : sentencesOf(book, chapter, page))
                    text << sentence.text << '\n';
                // A form feed closes each page, so page breaks can be found in the text file.
                text << '\f';
            }
            if (!options.pngDirectory.empty() && measured.pages <= kPagesAsPng)
                measured.wroteEverything &= writePng(image, options.pngDirectory, measured.pages);
        }
        eko_book_depaginate_chapter(book, chapter);
    }
    // Flushing brings out errors in the last buffered text, which would otherwise be lost when the
    // stream is destroyed.
    measured.wroteEverything &= options.textFile.empty() || text.flush().good();
    return measured;
}

} // namespace

int main(int argc, char** argv) {
    // As the app does: without TZ, every entry of an archive read anew the time zone's file when the archive opens.
    setenv("TZ", ":/etc/localtime", 0);
    Clock::time_point start = Clock::now();
    std::optional<Options> options = parseOptions({argv + 1, argv + argc});
    if (!options) {
        std::fputs("usage: engine-bench (BOOK | (--sample | --sample-epub) MEGABYTES [--keep FILE]) [--first-page] "
                   "[--text FILE] [--png DIR]\n",
                   stderr);
        // Exit codes: 2 for wrong arguments or output that could not be written, 1 for a book that
        // did not open, 0 otherwise.
        return 2;
    }
    if (options->sampleMegabytes > 0) {
        const std::string extension = options->sampleIsEpub ? ".epub" : ".txt";
        options->book =
            !options->samplePath.empty()
                ? options->samplePath
                : (std::filesystem::temp_directory_path() / ("engine-bench-" + std::to_string(getpid()) + extension))
                      .string();
        const bool written = options->sampleIsEpub ? writeSampleEpub(options->book, options->sampleMegabytes)
                                                   : writeSampleNovel(options->book, options->sampleMegabytes);
        if (!written) {
            std::fputs("engine-bench: could not write the sample book\n", stderr);
            return 2;
        }
        // Restarted so that making the sample does not count towards the first page.
        start = Clock::now();
    }

    startEngine();
    EkoTaskStatus status{};
    const EkoBookHandle book = eko_book_open(options->book.c_str(), nullptr, "Book", &status);
    if (!book) {
        std::printf("{\"error\": %d}\n", status.error);
        return 1;
    }
    Measurements measured = readBook(book, *options, start);
    // What the catalogue panel waits for, behind the first page.
    measured.chapters = eko_book_generate_chapters(book, -1, 0);
    // Counts from the same start as the first page, so without --first-page it also holds the
    // rendering of the whole book and any text and pictures written on the way.
    const double allChapters = millisecondsSince(start);
    const int catalog = countCatalog(book);
    eko_book_close(book);
    // Only a scratch sample is removed, and only after the book is closed; a book named by the
    // user or kept with --keep stays.
    if (options->sampleMegabytes > 0 && options->samplePath.empty())
        std::filesystem::remove(options->book);

    // Linux gives ru_maxrss in kilobytes, so 102,400 prints as 100. It is the peak of the whole
    // process, including the writing of a sample.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("{\"chapters\": %d, \"catalogue\": %d, \"pages\": %d, \"first_page_ms\": %.1f, "
                "\"all_chapters_ms\": %.1f, \"paginate_ms_median\": %.3f, \"render_ms_median\": %.3f, "
                "\"peak_resident_mb\": %ld}\n",
                measured.chapters, catalog, measured.pages, measured.firstPage, allChapters,
                median(measured.paginations), median(measured.renders), usage.ru_maxrss / 1024);
    if (!measured.wroteEverything)
        std::fputs("engine-bench: could not write the text or the pictures\n", stderr);
    return measured.wroteEverything ? 0 : 2;
}
