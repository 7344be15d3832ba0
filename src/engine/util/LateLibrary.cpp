#include "engine/util/LateLibrary.h"

#include <dlfcn.h>

namespace eko {

bool LateLibrary::load() {
    std::call_once(m_loading, [this] {
        // Never unloaded: what it gave out may be in use anywhere.
        m_handle = dlopen(m_fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!m_handle) {
            const char* reason = dlerror();
            m_error = m_fileName + " could not be loaded: " + (reason ? reason : "no reason given");
        }
    });
    return m_handle;
}

void* LateLibrary::symbol(const char* name) const {
    return m_handle ? dlsym(m_handle, name) : nullptr;
}

} // namespace eko
