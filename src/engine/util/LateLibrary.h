#pragma once

#include <mutex>
#include <string>

namespace eko {

/// A system library that is loaded the first time the engine needs it rather than with the program, so that a book
/// that never needs it costs nothing of it: neither its pages, nor its relocations, nor the libraries it brings along.
/// The engine reads the functions it calls out of it by their C names. Safe to use from several threads.
class LateLibrary {
public:
    /// A file name that the system's loader finds.
    explicit LateLibrary(std::string fileName) : m_fileName(std::move(fileName)) {}
    LateLibrary(const LateLibrary&) = delete;
    LateLibrary& operator=(const LateLibrary&) = delete;

    /// Loads the library if it is not yet; false when it cannot be, and then `error` says why.
    bool load();
    const std::string& error() const { return m_error; }

    /// Null unless the library is loaded and has the function. The pointer's type comes from the library's header:
    /// `library.function<decltype(&zip_open)>("zip_open")`.
    template <typename Function>
    Function function(const char* name) const {
        return reinterpret_cast<Function>(symbol(name));
    }

private:
    void* symbol(const char* name) const;

    std::string m_fileName;
    std::once_flag m_loading;
    void* m_handle = nullptr;
    std::string m_error;
};

} // namespace eko
