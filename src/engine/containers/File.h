#pragma once

#include <cstdint>
#include <string>

namespace eko {

/// A regular file, open for reading from any number of threads.
class File {
public:
    explicit File(const std::string& path);
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    bool isOpen() const { return m_isRegular; }
    uint64_t size() const { return m_size; }

    /// Shorter than asked at the end of the file and after an error.
    std::string read(uint64_t offset, size_t length) const;
    /// The same into the caller's buffer; gives how many bytes it read.
    size_t read(uint64_t offset, void* into, size_t length) const;

private:
    int m_descriptor;
    bool m_isRegular = false;
    uint64_t m_size = 0;
};

} // namespace eko
