#pragma once

#include "engine/layout/PageQueries.h"
#include "engine/layout/Settings.h"
#include "engine/paint/Palette.h"

#include <set>

namespace eko {

/// What the whole process shares: the settings and the registered fonts.
class Engine {
public:
    struct Settings {
        LayoutSettings layout;
        Palette palette;
        SentenceLimits sentences;
        std::string configDirectory;
    };

    static Engine& instance();

    /// A copy, so that a call can work on while another thread changes them.
    Settings settings() const;

    template <typename Change>
    void change(Change change) {
        const std::lock_guard lock(m_mutex);
        change(m_settings);
    }

    void start(const std::string& configDirectory);
    void reset();

    /// The family name, which is never freed; null for a file that is no font.
    const char* addFont(const std::string& path);

    /// Null for a family that is not registered. "serif" is the device's own.
    std::shared_ptr<const Face> faceOf(std::string_view family) const;

private:
    Engine() { reset(); }

    mutable std::mutex m_mutex;
    Settings m_settings;
    std::map<std::string, std::shared_ptr<const Face>> m_facesByFamily;
    std::set<std::string> m_familyNames;
    std::map<std::string, const char*> m_familiesByFile; // by the path, size and time of the faces' files
};

} // namespace eko
