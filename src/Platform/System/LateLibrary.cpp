/*
 * Loads a library at most once, even when several threads ask together, and looks up its functions
 * by name.
 */
#include "Platform/System/LateLibrary.h"

#include "Platform/System/Log.h"

#include <dlfcn.h>

namespace pelio {

bool LateLibrary::load() {
    // A failed attempt is not repeated: later calls skip this block and return false again without
    // another log entry.
    std::call_once(m_loading, [this] {
        // Never unloaded: the feature's threads and callbacks may outlive whoever started them.
        m_handle = dlopen(m_fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!m_handle)
            Log::error("Library",
                       QString("%1 could not be loaded: %2").arg(QString::fromStdString(m_fileName), dlerror()));
    });
    return m_handle;
}

void* LateLibrary::symbol(const char* name) const {
    void* found = m_handle ? dlsym(m_handle, name) : nullptr;
    if (m_handle && !found)
        Log::error("Library", QString("%1 has no %2").arg(QString::fromStdString(m_fileName), name));
    return found;
}

} // namespace pelio
