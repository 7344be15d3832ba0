#include "engine/containers/Container.h"
#include "engine/util/Owned.h"
#include "engine/util/Strings.h"
#include "engine/util/Uri.h"

#include <mutex>
#include <unordered_map>
#include <zip.h>

namespace eko {
namespace {

/// The archive's directory is read once, by the archive library; each entry is inflated as it is asked for.
class ZipContainer final : public Container {
public:
    explicit ZipContainer(Owned<zip_t, zip_discard> archive) : m_archive(std::move(archive)) {
        const zip_int64_t count = zip_get_num_entries(m_archive.get(), 0);
        m_entries.reserve(count > 0 ? static_cast<size_t>(count) : 0);
        for (zip_int64_t index = 0; index < count; ++index) {
            zip_stat_t status;
            zip_stat_init(&status);
            if (zip_stat_index(m_archive.get(), index, ZIP_FL_ENC_RAW, &status) != 0 || !status.name)
                continue;
            if (std::optional<std::string> path = normalizedPath(status.name))
                m_entries.emplace(std::move(*path), Entry{status.index, status.size});
        }
    }

    std::optional<uint64_t> sizeOf(const std::string& path) const override {
        const Entry* entry = find(path);
        return entry ? std::optional(entry->size) : std::nullopt;
    }

    std::optional<std::string> readStart(const std::string& path, size_t length) const override {
        const Entry* entry = find(path);
        if (!entry)
            return std::nullopt;

        const std::lock_guard lock(m_mutex);
        const Owned<zip_file_t, zip_fclose> file(zip_fopen_index(m_archive.get(), entry->index, 0));
        if (!file)
            return std::nullopt;

        std::string bytes(length > entry->size ? entry->size + 1 : length, '\0');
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
    struct Entry {
        uint64_t index;
        uint64_t size;
    };

    const Entry* find(const std::string& path) const {
        if (const auto exact = m_entries.find(path); exact != m_entries.end())
            return &exact->second;
        const std::optional<std::string> normalized = normalizedPath(path);
        if (!normalized)
            return nullptr;
        if (const auto exact = m_entries.find(*normalized); exact != m_entries.end())
            return &exact->second;

        // Books made on a file system that ignores case often spell one name in two ways. A name that is missing
        // altogether is rare, and looking for it this way costs less than an index of every name in lower case would.
        // Of two names alike but for case, the one first in the directory stands for both.
        const std::string wanted = lowerCased(*normalized);
        const Entry* similar = nullptr;
        for (const auto& [name, entry] : m_entries) {
            if (name.size() == wanted.size() && lowerCased(name) == wanted &&
                (!similar || entry.index < similar->index))
                similar = &entry;
        }
        return similar;
    }

    mutable std::mutex m_mutex;
    Owned<zip_t, zip_discard> m_archive;
    std::unordered_map<std::string, Entry> m_entries;
};

} // namespace

std::unique_ptr<Container> Container::openZip(const std::string& path) {
    Owned<zip_t, zip_discard> archive(zip_open(path.c_str(), ZIP_RDONLY, nullptr));
    return archive ? std::make_unique<ZipContainer>(std::move(archive)) : nullptr;
}

} // namespace eko
