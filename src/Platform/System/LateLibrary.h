#pragma once

#include <mutex>
#include <string>

namespace pelio {

// A system library that is loaded the first time a feature needs it rather than with the program, so that what the
// first screen never uses takes no time and no memory before it: its pages, its relocations and the libraries that it
// brings along. The feature reads the functions it calls out of it by their C names.
class LateLibrary {
public:
    // A file name that the system's loader finds, or a path.
    explicit LateLibrary(std::string fileName) : m_fileName(std::move(fileName)) {}
    LateLibrary(const LateLibrary&) = delete;
    LateLibrary& operator=(const LateLibrary&) = delete;

    // Loads the library if it is not yet; false when it cannot be, which the log tells.
    bool load();

    // Null unless the library is loaded and has the function. The pointer's type comes from the library's header:
    // `library.function<decltype(&espeak_Synth)>("espeak_Synth")`.
    template <typename Function>
    Function function(const char* name) const {
        return reinterpret_cast<Function>(symbol(name));
    }

private:
    void* symbol(const char* name) const;

    std::string m_fileName;
    std::once_flag m_loading;
    void* m_handle = nullptr;
};

} // namespace pelio
