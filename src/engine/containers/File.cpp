/*
 * Reads a regular file with pread, which takes its offset in each call, so threads share no file
 * position. Anything else gets size 0, which makes both reads return nothing.
 */
#include "engine/containers/File.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eko {

// Without O_NONBLOCK, opening a named pipe would wait for ever.
File::File(const std::string& path) : m_descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
    struct stat status {};
    m_isRegular = m_descriptor >= 0 && ::fstat(m_descriptor, &status) == 0 && S_ISREG(status.st_mode);
    m_size = m_isRegular ? status.st_size : 0;
}

File::~File() {
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

std::string File::read(uint64_t offset, size_t length) const {
    // Limited before allocating: 50 bytes asked at offset 90 of 100 take only 10.
    std::string bytes(offset < m_size ? std::min<uint64_t>(length, m_size - offset) : 0, '\0');
    bytes.resize(read(offset, bytes.data(), bytes.size()));
    return bytes;
}

size_t File::read(uint64_t offset, void* into, size_t length) const {
    length = offset < m_size ? std::min<uint64_t>(length, m_size - offset) : 0;
    auto* bytes = static_cast<char*>(into);
    size_t done = 0;
    // pread may deliver less than asked or be interrupted by a signal; both go round again.
    while (done < length) {
        const ssize_t count = ::pread(m_descriptor, bytes + done, length - done, static_cast<off_t>(offset + done));
        if (count > 0)
            done += count;
        else if (count == 0 || errno != EINTR)
            break;
    }
    return done;
}

} // namespace eko
