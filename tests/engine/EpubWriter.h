/*
 * Builds the entries of a small EPUB in memory and writes files and archives for the tests. A test
 * can change the map from epubOf before writeZip packs it. The map is sorted, so entries reach the
 * archive in byte order of their names.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>
#include <zip.h>

using Entries = std::map<std::string, std::string>;

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete on return.
    std::ofstream(path, std::ios::binary) << bytes;
}

inline void writeZip(const std::filesystem::path& path, const Entries& entries) {
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
    for (const auto& [name, bytes] : entries)
        zip_file_add(archive, name.c_str(), zip_source_buffer(archive, bytes.data(), bytes.size(), 0), 0);
    // The sources point at the strings without copying, and libzip reads them here, so the entries
    // must live until this call.
    zip_close(archive);
}

/// A book whose pages are OPS/text/0.xhtml, OPS/text/1.xhtml and so on. `metadata` and `items` go into its package.
inline Entries epubOf(const std::vector<std::string>& pages, const std::string& metadata = "", std::string items = "") {
    Entries entries;
    std::string spine;
    for (size_t index = 0; index < pages.size(); ++index) {
        const std::string id = std::to_string(index);
        entries["OPS/text/" + id + ".xhtml"] = pages[index];
        // Items passed by the caller come before the pages in the manifest.
        items += "<item id='p" + id + "' href='text/" + id + ".xhtml' media-type='application/xhtml+xml'/>";
        spine += "<itemref idref='p" + id + "'/>";
    }
    entries["META-INF/container.xml"] =
        "<?xml version='1.0'?><container><rootfiles><rootfile full-path='OPS/book.opf'/></rootfiles></container>";
    entries["OPS/book.opf"] = "<?xml version='1.0'?><package xmlns='http://www.idpf.org/2007/opf'><metadata>" +
                              metadata + "</metadata><manifest>" + items + "</manifest><spine>" + spine +
                              "</spine></package>";
    return entries;
}
