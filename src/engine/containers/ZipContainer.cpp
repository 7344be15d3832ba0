#include "engine/containers/Container.h"
#include "engine/util/LateLibrary.h"
#include "engine/util/Strings.h"
#include "engine/util/Uri.h"

#include <cstdio>
#include <mutex>
#include <zip.h>

namespace eko {
namespace {

/// The archive library's functions. It is loaded with the first archive, as a text never needs it, nor the
/// compression and crypto libraries that it brings.
struct ZipLibrary {
    decltype(&zip_open) open;
    decltype(&zip_discard) discard;
    decltype(&zip_get_num_entries) entryCount;
    decltype(&zip_get_name) nameOf;
    decltype(&zip_name_locate) locate;
    decltype(&zip_stat_init) initStatus;
    decltype(&zip_stat_index) status;
    decltype(&zip_fopen_index) openFile;
    decltype(&zip_fread) readFile;
    decltype(&zip_fclose) closeFile;
};

/// Null when the library cannot be loaded or lacks a function, which is told once.
const ZipLibrary* zipLibrary() {
    static LateLibrary library("libzip.so.4");
    static const std::optional<ZipLibrary> functions = []() -> std::optional<ZipLibrary> {
        if (!library.load()) {
            std::fprintf(stderr, "engine: %s\n", library.error().c_str());
            return std::nullopt;
        }
        const ZipLibrary found{
            .open = library.function<decltype(&zip_open)>("zip_open"),
            .discard = library.function<decltype(&zip_discard)>("zip_discard"),
            .entryCount = library.function<decltype(&zip_get_num_entries)>("zip_get_num_entries"),
            .nameOf = library.function<decltype(&zip_get_name)>("zip_get_name"),
            .locate = library.function<decltype(&zip_name_locate)>("zip_name_locate"),
            .initStatus = library.function<decltype(&zip_stat_init)>("zip_stat_init"),
            .status = library.function<decltype(&zip_stat_index)>("zip_stat_index"),
            .openFile = library.function<decltype(&zip_fopen_index)>("zip_fopen_index"),
            .readFile = library.function<decltype(&zip_fread)>("zip_fread"),
            .closeFile = library.function<decltype(&zip_fclose)>("zip_fclose"),
        };
        const bool isComplete = found.open && found.discard && found.entryCount && found.nameOf && found.locate &&
                                found.initStatus && found.status && found.openFile && found.readFile && found.closeFile;
        if (!isComplete)
            std::fprintf(stderr, "engine: libzip.so.4 lacks functions that archives are read with\n");
        return isComplete ? std::optional(found) : std::nullopt;
    }();
    return functions ? &*functions : nullptr;
}

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zipLibrary()->discard(archive); }
};
struct FileCloser {
    void operator()(zip_file_t* file) const { zipLibrary()->closeFile(file); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

/// The archive's directory is read once, by the archive library, which also finds names in it; each entry is
/// inflated as it is asked for. The library is not made for several threads at once, so every call into it holds the
/// lock.
class ZipContainer final : public Container {
public:
    ZipContainer(const ZipLibrary& zip, Archive archive) : m_zip(zip), m_archive(std::move(archive)) {}

    std::optional<uint64_t> sizeOf(const std::string& path) const override {
        const std::lock_guard lock(m_mutex);
        const std::optional<zip_uint64_t> index = find(path);
        zip_stat_t status;
        m_zip.initStatus(&status);
        if (!index || m_zip.status(m_archive.get(), *index, ZIP_FL_ENC_RAW, &status) != 0 ||
            !(status.valid & ZIP_STAT_SIZE))
            return std::nullopt;
        return status.size;
    }

    std::optional<std::string> readStart(const std::string& path, size_t length) const override {
        const std::lock_guard lock(m_mutex);
        const std::optional<zip_uint64_t> index = find(path);
        zip_stat_t status;
        m_zip.initStatus(&status);
        if (!index || m_zip.status(m_archive.get(), *index, ZIP_FL_ENC_RAW, &status) != 0 ||
            !(status.valid & ZIP_STAT_SIZE))
            return std::nullopt;
        const std::unique_ptr<zip_file_t, FileCloser> file(m_zip.openFile(m_archive.get(), *index, 0));
        if (!file)
            return std::nullopt;

        std::string bytes(length > status.size ? status.size + 1 : length, '\0');
        size_t done = 0;
        while (done < bytes.size()) {
            const zip_int64_t count = m_zip.readFile(file.get(), bytes.data() + done, bytes.size() - done);
            if (count < 0)
                return std::nullopt;
            if (count == 0)
                break;
            done += count;
        }
        bytes.resize(done);
        return bytes;
    }

private:
    std::optional<zip_uint64_t> located(const std::string& name) const {
        const zip_int64_t index = m_zip.locate(m_archive.get(), name.c_str(), 0);
        return index < 0 ? std::nullopt : std::optional<zip_uint64_t>(index);
    }

    std::optional<zip_uint64_t> find(const std::string& path) const {
        // Most books name their files as they are stored: the library's own index of names finds them (asked for a
        // name's raw bytes, the library would compare them one by one).
        if (const std::optional<zip_uint64_t> index = located(path))
            return index;
        const std::optional<std::string> normalized = normalizedPath(path);
        if (!normalized)
            return std::nullopt;
        if (const std::optional<zip_uint64_t> index = located(*normalized))
            return index;

        // Some store names in another form ("./", "\\") or spell one name in two cases, as books made on a file system
        // that ignores case do. Such a miss is rare, and most misses are of files that are not there at all (a book
        // without encryption, say): only the stored names that hold the wanted one's last part, in any case, can be
        // it, and only those are normalised. Of two names alike but for case, the one first in the directory stands
        // for both.
        const std::string_view last = std::string_view(*normalized).substr(normalized->rfind('/') + 1);
        std::optional<zip_uint64_t> similar;
        const zip_int64_t count = m_zip.entryCount(m_archive.get(), 0);
        for (zip_int64_t index = 0; index < count; ++index) {
            const char* name = m_zip.nameOf(m_archive.get(), index, 0);
            if (!name || !containsIgnoringCase(name, last))
                continue;
            const std::optional<std::string> stored = normalizedPath(name);
            if (stored && *stored == *normalized)
                return index;
            if (stored && !similar && isSameIgnoringCase(*stored, *normalized))
                similar = index;
        }
        return similar;
    }

    const ZipLibrary& m_zip;
    mutable std::mutex m_mutex;
    Archive m_archive;
};

} // namespace

std::unique_ptr<Container> Container::openZip(const std::string& path) {
    const ZipLibrary* zip = zipLibrary();
    if (!zip)
        return nullptr;
    Archive archive(zip->open(path.c_str(), ZIP_RDONLY, nullptr));
    return archive ? std::make_unique<ZipContainer>(*zip, std::move(archive)) : nullptr;
}

} // namespace eko
