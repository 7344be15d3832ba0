// Preloaded into a server that a test means to kill at a chosen moment. Every call that can make a change outlast the
// process or leave it (write, truncate, sync, link, rename, unlink, send) is a point, once when it is entered and once
// when it returns. The points are counted in a small file that the test maps too: while its target is set, the process
// kills itself with SIGKILL when the count reaches it, so the call at that point has either not begun or has just
// finished.
#include "WritePoints.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

pelio::test::WritePoints* shared = nullptr;
// Set while this library itself is at work, so that its own calls are no points.
thread_local bool busy = false;

__attribute__((constructor)) void mapPoints() {
    const char* path = std::getenv(pelio::test::kWritePointsVariable);
    if (!path)
        return;
    busy = true;
    const int file = ::open(path, O_RDWR | O_CLOEXEC);
    if (file >= 0) {
        void* mapped = ::mmap(nullptr, sizeof(pelio::test::WritePoints), PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
        if (mapped != MAP_FAILED)
            shared = static_cast<pelio::test::WritePoints*>(mapped);
        ::close(file);
    }
    busy = false;
}

void point() {
    if (!shared || busy)
        return;
    const std::int64_t reached = shared->count.fetch_add(1) + 1;
    if (const std::int64_t target = shared->target.load(); target > 0 && reached == target)
        ::kill(::getpid(), SIGKILL);
}

template <typename Function>
Function* next(const char* name) {
    busy = true;
    void* found = ::dlsym(RTLD_NEXT, name);
    busy = false;
    if (!found)
        std::abort();
    return reinterpret_cast<Function*>(found);
}

// The call between its two points.
template <typename Function, typename... Arguments>
auto around(Function* real, Arguments... arguments) {
    point();
    const auto result = real(arguments...);
    point();
    return result;
}

} // namespace

// Some of these are declared noexcept by the C library's headers; each definition repeats the declaration it replaces.
extern "C" {

ssize_t write(int fd, const void* data, size_t size) {
    static auto* const real = next<decltype(write)>("write");
    return around(real, fd, data, size);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t at) {
    static auto* const real = next<decltype(pwrite)>("pwrite");
    return around(real, fd, data, size, at);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off64_t at) {
    static auto* const real = next<decltype(pwrite64)>("pwrite64");
    return around(real, fd, data, size, at);
}

ssize_t writev(int fd, const iovec* pieces, int count) {
    static auto* const real = next<decltype(writev)>("writev");
    return around(real, fd, pieces, count);
}

ssize_t pwritev(int fd, const iovec* pieces, int count, off_t at) {
    static auto* const real = next<decltype(pwritev)>("pwritev");
    return around(real, fd, pieces, count, at);
}

int fsync(int fd) {
    static auto* const real = next<decltype(fsync)>("fsync");
    return around(real, fd);
}

int fdatasync(int fd) {
    static auto* const real = next<decltype(fdatasync)>("fdatasync");
    return around(real, fd);
}

int ftruncate(int fd, off_t size) noexcept {
    static auto* const real = next<decltype(ftruncate)>("ftruncate");
    return around(real, fd, size);
}

int ftruncate64(int fd, off64_t size) noexcept {
    static auto* const real = next<decltype(ftruncate64)>("ftruncate64");
    return around(real, fd, size);
}

// A file written for the first time may appear by a link of its unnamed temporary file rather than by a rename.
int link(const char* from, const char* to) noexcept {
    static auto* const real = next<decltype(link)>("link");
    return around(real, from, to);
}

int linkat(int fromDirectory, const char* from, int toDirectory, const char* to, int flags) noexcept {
    static auto* const real = next<decltype(linkat)>("linkat");
    return around(real, fromDirectory, from, toDirectory, to, flags);
}

int unlink(const char* path) noexcept {
    static auto* const real = next<decltype(unlink)>("unlink");
    return around(real, path);
}

int unlinkat(int directory, const char* path, int flags) noexcept {
    static auto* const real = next<decltype(unlinkat)>("unlinkat");
    return around(real, directory, path, flags);
}

int rename(const char* from, const char* to) noexcept {
    static auto* const real = next<decltype(rename)>("rename");
    return around(real, from, to);
}

int renameat(int fromDirectory, const char* from, int toDirectory, const char* to) noexcept {
    static auto* const real = next<decltype(renameat)>("renameat");
    return around(real, fromDirectory, from, toDirectory, to);
}

int renameat2(int fromDirectory, const char* from, int toDirectory, const char* to, unsigned flags) noexcept {
    static auto* const real = next<decltype(renameat2)>("renameat2");
    return around(real, fromDirectory, from, toDirectory, to, flags);
}

ssize_t send(int fd, const void* data, size_t size, int flags) {
    static auto* const real = next<decltype(send)>("send");
    return around(real, fd, data, size, flags);
}

ssize_t sendto(int fd, const void* data, size_t size, int flags, const sockaddr* to, socklen_t toSize) {
    static auto* const real = next<decltype(sendto)>("sendto");
    return around(real, fd, data, size, flags, to, toSize);
}

ssize_t sendmsg(int fd, const msghdr* message, int flags) {
    static auto* const real = next<decltype(sendmsg)>("sendmsg");
    return around(real, fd, message, flags);
}

} // extern "C"
