#include "engine/containers/Container.h"
#include "engine/containers/File.h"
#include "engine/util/Strings.h"
#include "engine/util/Uri.h"

#include <algorithm>
#include <unordered_map>
#include <zlib.h>

namespace eko {
namespace {

// The archive's own records, as its format lays them out: little-endian fields at fixed places.
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kEnd64LocatorSignature = 0x07064b50;
constexpr uint32_t kEnd64Signature = 0x06064b50;
constexpr uint32_t kDirectorySignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr size_t kEndSize = 22;
constexpr size_t kEnd64LocatorSize = 20;
constexpr size_t kEnd64Size = 56;
constexpr size_t kDirectoryEntrySize = 46;
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kMaxCommentSize = 0xffff;
constexpr uint16_t kZip64ExtraField = 0x0001;
constexpr uint16_t kEncryptedFlag = 0x0001;
constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflated = 8;
constexpr size_t kReadChunk = 64 << 10;

uint64_t littleEndian(std::string_view bytes, size_t at, size_t width) {
    uint64_t value = 0;
    for (size_t index = width; index-- > 0;)
        value = value << 8 | static_cast<unsigned char>(bytes[at + index]);
    return value;
}

uint16_t field16(std::string_view bytes, size_t at) {
    return static_cast<uint16_t>(littleEndian(bytes, at, 2));
}

uint32_t field32(std::string_view bytes, size_t at) {
    return static_cast<uint32_t>(littleEndian(bytes, at, 4));
}

struct Entry {
    uint64_t headerOffset = 0;
    uint64_t compressedSize = 0;
    uint64_t size = 0;
    uint32_t checksum = 0;
    uint16_t method = 0;
    uint16_t flags = 0;
    uint64_t index = 0; ///< in the directory
};

struct Directory {
    uint64_t offset = 0;
    uint64_t size = 0;
    uint64_t entries = 0;
};

/// The sizes and offset that did not fit in 32 bits stand in the entry's zip64 field, in this order.
void readZip64Sizes(std::string_view extra, Entry& entry) {
    for (size_t at = 0; at + 4 <= extra.size();) {
        const uint16_t id = field16(extra, at);
        const size_t length = field16(extra, at + 2);
        std::string_view data = extra.substr(at + 4, std::min(length, extra.size() - at - 4));
        at += 4 + length;
        if (id != kZip64ExtraField)
            continue;
        for (uint64_t* value : {&entry.size, &entry.compressedSize, &entry.headerOffset}) {
            if (*value != 0xffffffff || data.size() < 8)
                continue;
            *value = littleEndian(data, 0, 8);
            data.remove_prefix(8);
        }
        return;
    }
}

/// Reads the archive's directory once, and each entry from the file as it is asked for, inflating it on the way. No
/// lock is needed: every read is positioned.
class ZipContainer final : public Container {
public:
    explicit ZipContainer(const std::string& path) : m_file(path) {}

    bool readDirectory() {
        const std::optional<Directory> directory = findDirectory();
        if (!directory)
            return false;
        const std::string bytes = m_file.read(directory->offset, directory->size);
        if (bytes.size() != directory->size)
            return false;

        m_entries.reserve(directory->entries);
        size_t at = 0;
        for (uint64_t count = 0; count < directory->entries; ++count) {
            if (at + kDirectoryEntrySize > bytes.size() || field32(bytes, at) != kDirectorySignature)
                return false;
            Entry entry{.headerOffset = field32(bytes, at + 42),
                        .compressedSize = field32(bytes, at + 20),
                        .size = field32(bytes, at + 24),
                        .checksum = field32(bytes, at + 16),
                        .method = field16(bytes, at + 10),
                        .flags = field16(bytes, at + 8),
                        .index = count};
            const size_t nameLength = field16(bytes, at + 28);
            const size_t extraLength = field16(bytes, at + 30);
            const size_t commentLength = field16(bytes, at + 32);
            const size_t next = at + kDirectoryEntrySize + nameLength + extraLength + commentLength;
            if (next > bytes.size())
                return false;
            readZip64Sizes(std::string_view(bytes).substr(at + kDirectoryEntrySize + nameLength, extraLength), entry);

            const std::string_view name = std::string_view(bytes).substr(at + kDirectoryEntrySize, nameLength);
            if (std::optional<std::string> path = normalizedPath(name))
                m_entries.emplace(std::move(*path), entry);
            at = next;
        }
        return true;
    }

    std::optional<uint64_t> sizeOf(const std::string& path) const override {
        const Entry* entry = find(path);
        return entry ? std::optional(entry->size) : std::nullopt;
    }

    std::optional<std::string> readStart(const std::string& path, size_t length) const override {
        const Entry* entry = find(path);
        if (!entry || entry->flags & kEncryptedFlag || (entry->method != kStored && entry->method != kDeflated))
            return std::nullopt;

        const std::string header = m_file.read(entry->headerOffset, kLocalHeaderSize);
        if (header.size() != kLocalHeaderSize || field32(header, 0) != kLocalSignature)
            return std::nullopt;
        const uint64_t dataOffset = entry->headerOffset + kLocalHeaderSize + field16(header, 26) + field16(header, 28);
        if (dataOffset > m_file.size() || entry->compressedSize > m_file.size() - dataOffset)
            return std::nullopt;

        // One byte more than the entry claims unmasks an entry that lies about its size.
        const size_t wanted = length > entry->size ? entry->size + 1 : length;
        std::optional<std::string> bytes =
            entry->method == kStored ? readStored(*entry, dataOffset, wanted) : inflated(*entry, dataOffset, wanted);
        // Only an entry read to its end can have its checksum compared.
        if (bytes && bytes->size() == entry->size && checksumOf(*bytes) != entry->checksum)
            return std::nullopt;
        return bytes;
    }

private:
    /// The end record lies behind the directory, before a comment of up to 64 KB.
    std::optional<Directory> findDirectory() const {
        if (!m_file.isOpen() || m_file.size() < kEndSize)
            return std::nullopt;
        const uint64_t tailStart = m_file.size() - std::min<uint64_t>(m_file.size(), kEndSize + kMaxCommentSize);
        const std::string tail = m_file.read(tailStart, m_file.size() - tailStart);
        for (size_t at = tail.size() - kEndSize + 1; at-- > 0;) {
            if (field32(tail, at) != kEndSignature)
                continue;
            Directory directory{
                .offset = field32(tail, at + 16), .size = field32(tail, at + 12), .entries = field16(tail, at + 10)};
            const bool isZip64 =
                directory.entries == 0xffff || directory.size == 0xffffffff || directory.offset == 0xffffffff;
            if (isZip64 && !readZip64End(tailStart + at, directory))
                return std::nullopt;
            if (directory.offset > m_file.size() || directory.size > m_file.size() - directory.offset ||
                directory.entries > directory.size / kDirectoryEntrySize)
                return std::nullopt;
            return directory;
        }
        return std::nullopt;
    }

    bool readZip64End(uint64_t endOffset, Directory& directory) const {
        if (endOffset < kEnd64LocatorSize)
            return false;
        const std::string locator = m_file.read(endOffset - kEnd64LocatorSize, kEnd64LocatorSize);
        if (locator.size() != kEnd64LocatorSize || field32(locator, 0) != kEnd64LocatorSignature)
            return false;
        const std::string end = m_file.read(littleEndian(locator, 8, 8), kEnd64Size);
        if (end.size() != kEnd64Size || field32(end, 0) != kEnd64Signature)
            return false;
        directory = {
            .offset = littleEndian(end, 48, 8), .size = littleEndian(end, 40, 8), .entries = littleEndian(end, 32, 8)};
        return true;
    }

    std::optional<std::string> readStored(const Entry& entry, uint64_t dataOffset, size_t wanted) const {
        std::string bytes = m_file.read(dataOffset, std::min<uint64_t>(wanted, entry.compressedSize));
        if (bytes.size() != std::min<uint64_t>(wanted, entry.compressedSize))
            return std::nullopt;
        return bytes;
    }

    /// Stops as soon as `wanted` bytes are out, so that a bomb costs no more than what was asked for.
    std::optional<std::string> inflated(const Entry& entry, uint64_t dataOffset, size_t wanted) const {
        z_stream stream{};
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return std::nullopt;
        std::string bytes(wanted, '\0');
        stream.next_out = reinterpret_cast<Bytef*>(bytes.data());
        stream.avail_out = static_cast<uInt>(bytes.size());

        int status = Z_OK;
        for (uint64_t done = 0; status == Z_OK && stream.avail_out > 0 && done < entry.compressedSize;) {
            const std::string input =
                m_file.read(dataOffset + done, std::min<uint64_t>(kReadChunk, entry.compressedSize - done));
            if (input.empty())
                break;
            done += input.size();
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
            stream.avail_in = static_cast<uInt>(input.size());
            while (status == Z_OK && stream.avail_in > 0 && stream.avail_out > 0)
                status = inflate(&stream, Z_NO_FLUSH);
        }
        const bool isFull = stream.avail_out == 0;
        bytes.resize(bytes.size() - stream.avail_out);
        inflateEnd(&stream);
        // A stream that is damaged, or breaks off before its end, gives nothing, however much it gave before.
        if (status != Z_STREAM_END && !(isFull && (status == Z_OK || status == Z_BUF_ERROR)))
            return std::nullopt;
        return bytes;
    }

    static uint32_t checksumOf(const std::string& bytes) {
        uLong checksum = crc32(0, nullptr, 0);
        for (size_t at = 0; at < bytes.size(); at += kReadChunk) {
            const size_t length = std::min(kReadChunk, bytes.size() - at);
            checksum = crc32(checksum, reinterpret_cast<const Bytef*>(bytes.data() + at), static_cast<uInt>(length));
        }
        return static_cast<uint32_t>(checksum);
    }

    /// A name that is found as it stands is in its shortest form already, as all the names kept are.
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

    File m_file;
    std::unordered_map<std::string, Entry> m_entries;
};

} // namespace

std::unique_ptr<Container> Container::openZip(const std::string& path) {
    auto container = std::make_unique<ZipContainer>(path);
    return container->readDirectory() ? std::move(container) : nullptr;
}

} // namespace eko
