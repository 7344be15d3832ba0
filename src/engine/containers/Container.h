#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace eko {

/// The entries of a book. No path leads out of it. Safe to use from several threads.
class Container {
public:
    /// A larger entry is refused rather than inflated.
    static constexpr size_t kMaxEntrySize = 32 << 20;

    /// Null when the path is no such container.
    static std::unique_ptr<Container> openZip(const std::string& path);
    static std::unique_ptr<Container> openFolder(const std::string& path);

    virtual ~Container() = default;

    virtual std::optional<uint64_t> sizeOf(const std::string& entry) const = 0;

    /// At most `length` bytes from the start of the entry. Nothing when it is missing or damaged.
    virtual std::optional<std::string> readStart(const std::string& entry, size_t length) const = 0;

    std::optional<std::string> read(const std::string& entry) const {
        const std::optional<uint64_t> size = sizeOf(entry);
        if (!size || *size > kMaxEntrySize)
            return std::nullopt;

        // Asking for one byte more unmasks an entry that lies about its size, and has its checksum compared.
        std::optional<std::string> bytes = readStart(entry, *size + 1);
        if (bytes && bytes->size() != *size)
            return std::nullopt;
        return bytes;
    }
};

} // namespace eko
