/*
 * Serves the files below a folder as a book's entries. Each call resolves the entry to its real
 * path, turns it down if that lies outside the root, and opens the file anew.
 */
#include "engine/containers/Container.h"
#include "engine/containers/File.h"
#include "engine/util/Uri.h"

#include <filesystem>

namespace eko {
namespace {

class FolderContainer final : public Container {
public:
    // Joining with "" ends the root in a slash, without which /books/ab would pass as lying inside
    // /books/a.
    explicit FolderContainer(const std::filesystem::path& root) : m_root((root / "").string()) {}

    std::optional<uint64_t> sizeOf(const std::string& entry) const override {
        const File file(pathOf(entry));
        return file.isOpen() ? std::optional(file.size()) : std::nullopt;
    }

    std::optional<std::string> readStart(const std::string& entry, size_t length) const override {
        const File file(pathOf(entry));
        return file.isOpen() ? std::optional(file.read(0, length)) : std::nullopt;
    }

private:
    /// Empty for an entry outside the folder, where a symbolic link can lead as well as "..".
    std::string pathOf(const std::string& entry) const {
        const std::optional<std::string> relative = normalizedPath(entry);
        if (!relative)
            return {};
        std::error_code error;
        // A missing file yields an empty path, which fails the prefix test.
        const std::string path = std::filesystem::canonical(m_root + *relative, error).string();
        return path.starts_with(m_root) ? path : std::string();
    }

    std::string m_root;
};

} // namespace

std::unique_ptr<Container> Container::openFolder(const std::string& path) {
    std::error_code error;
    // The root must be resolved too, since pathOf compares it with resolved paths.
    const std::filesystem::path root = std::filesystem::canonical(path, error);
    return std::filesystem::is_directory(root, error) ? std::make_unique<FolderContainer>(root) : nullptr;
}

} // namespace eko
