#include "engine/containers/Container.h"
#include "engine/util/Owned.h"
#include "engine/util/Strings.h"
#include "engine/util/Uri.h"

#include <mutex>
#include <unordered_map>
#include <zip.h>

namespace eko {
namespace {

/// The archive's directory is read once, by the archive library, which also finds names in it; each entry is
/// inflated as it is asked for. The library is not made for several threads at once, so every call into it holds the
/// lock.
class ZipContainer final : public Container {
public:
    explicit ZipContainer(Owned<zip_t, zip_discard> archive) : m_archive(std::move(archive)) {}

    std::optional<uint64_t> sizeOf(const std::string& path) const override {
        const std::lock_guard lock(m_mutex);
        const std::optional<zip_uint64_t> index = find(path);
        zip_stat_t status;
        zip_stat_init(&status);
        if (!index || zip_stat_index(m_archive.get(), *index, ZIP_FL_ENC_RAW, &status) != 0 ||
            !(status.valid & ZIP_STAT_SIZE))
            return std::nullopt;
        return status.size;
    }

    std::optional<std::string> readStart(const std::string& path, size_t length) const override {
        const std::lock_guard lock(m_mutex);
        const std::optional<zip_uint64_t> index = find(path);
        zip_stat_t status;
        zip_stat_init(&status);
        if (!index || zip_stat_index(m_archive.get(), *index, ZIP_FL_ENC_RAW, &status) != 0 ||
            !(status.valid & ZIP_STAT_SIZE))
            return std::nullopt;
        const Owned<zip_file_t, zip_fclose> file(zip_fopen_index(m_archive.get(), *index, 0));
        if (!file)
            return std::nullopt;

        std::string bytes(length > status.size ? status.size + 1 : length, '\0');
        size_t done = 0;
        while (done < bytes.size()) {
            const zip_int64_t count = zip_fread(file.get(), bytes.data() + done, bytes.size() - done);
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
        const zip_int64_t index = zip_name_locate(m_archive.get(), name.c_str(), 0);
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
        // that ignores case do. Such a miss is rare: only then are the stored names normalised, once. Of two names
        // alike but for case, the one first in the directory stands for both.
        if (!m_normalized) {
            m_normalized.emplace();
            const zip_int64_t count = zip_get_num_entries(m_archive.get(), 0);
            for (zip_int64_t index = 0; index < count; ++index) {
                const char* name = zip_get_name(m_archive.get(), index, 0);
                if (!name)
                    continue;
                if (std::optional<std::string> stored = normalizedPath(name))
                    m_normalized->emplace(std::move(*stored), index);
            }
        }
        if (const auto exact = m_normalized->find(*normalized); exact != m_normalized->end())
            return exact->second;
        const std::string wanted = lowerCased(*normalized);
        std::optional<zip_uint64_t> similar;
        for (const auto& [name, index] : *m_normalized) {
            if (name.size() == wanted.size() && lowerCased(name) == wanted && (!similar || index < *similar))
                similar = index;
        }
        return similar;
    }

    mutable std::mutex m_mutex;
    Owned<zip_t, zip_discard> m_archive;
    // The stored names, normalised, made at the first name that the library's index does not know.
    mutable std::optional<std::unordered_map<std::string, zip_uint64_t>> m_normalized;
};

} // namespace

std::unique_ptr<Container> Container::openZip(const std::string& path) {
    Owned<zip_t, zip_discard> archive(zip_open(path.c_str(), ZIP_RDONLY, nullptr));
    return archive ? std::make_unique<ZipContainer>(std::move(archive)) : nullptr;
}

} // namespace eko
