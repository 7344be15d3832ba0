#pragma once

#include "engine/containers/Container.h"
#include "engine/document/Document.h"
#include "engine/util/Uri.h"

#include <variant>

namespace eko {

struct Metadata {
    std::string title;
    std::string author;
    std::string coverPath;
};

struct ChapterEntry {
    std::string title;
    std::string path;  ///< what URIs call it
    uint64_t size = 0; ///< its weight in the reading progress
};

struct CatalogEntry {
    int chapter = 0;
    int level = 0;
    std::string title;
    Uri uri;
};

struct Contents {
    std::vector<ChapterEntry> chapters;
    std::vector<CatalogEntry> catalog; ///< in chapter order
    bool isComplete = true;            ///< false while a file that is read in parts has more to give
    uint64_t totalSize = 0;            ///< what all the sizes will add up to, when that is known before; else 0
};

/// A book on disk, in one of the formats.
class BookFile {
public:
    virtual ~BookFile() = default;

    virtual Metadata metadata() const { return {}; }

    /// True when the whole file must be read to find the chapters.
    virtual bool needsSplitting() const { return false; }

    /// The chapters that follow those given before, with their catalogue entries: at least `count` more while the file
    /// has them, all of them when it is negative. Most formats give everything at once. Called by one thread at a time,
    /// the first time before any chapter is loaded. The file names heading patterns and need not exist.
    virtual Contents readContents(const std::string& patternFile, int count) = 0;

    /// Null when the chapter is damaged. Safe to call from several threads.
    virtual std::shared_ptr<const Document> loadChapter(int index) const = 0;

    /// Where the pictures are, if the format has any.
    virtual const Container* container() const { return nullptr; }
};

enum class OpenError { UnknownFormat, Damaged, Empty };

using OpenResult = std::variant<std::unique_ptr<BookFile>, OpenError>;

/// Picks the format by the extension.
OpenResult openBookFile(const std::string& path);

OpenResult openTextFile(const std::string& path);
OpenResult openHtmlFile(const std::string& path);
OpenResult openEpub(std::unique_ptr<Container> container);

} // namespace eko
