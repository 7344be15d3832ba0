#include "engine/api/Engine.h"

#include "engine/layout/Hyphenator.h"
#include "engine/util/Strings.h"

#include <filesystem>

namespace eko {
namespace {

const std::string kSystemPatterns = "/usr/share/hyphen/hyph_en_US.dic";

} // namespace

Engine& Engine::instance() {
    // Never destroyed: a worker may still be drawing while the process exits.
    static Engine* const engine = new Engine;
    return *engine;
}

Engine::Settings Engine::settings() const {
    const std::lock_guard lock(m_mutex);
    return m_settings;
}

void Engine::start(const std::string& configDirectory) {
    const std::lock_guard lock(m_mutex);
    if (m_settings.configDirectory == configDirectory)
        return;
    m_settings.configDirectory = configDirectory;
    m_settings.layout.hyphenator =
        std::make_shared<Hyphenator>(std::vector{configDirectory + "/dic/hyph_en_us.dic", kSystemPatterns});
}

void Engine::reset() {
    const std::lock_guard lock(m_mutex);
    m_facesByFamily.clear();
    m_familiesByFile.clear();
    m_settings = {};
    m_settings.layout.hyphenator = std::make_shared<Hyphenator>(std::vector{kSystemPatterns});
}

const char* Engine::addFont(const std::string& path) {
    // A file that is already open, perhaps through a link, is not opened and read a second time; one written anew
    // since is.
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    const std::string file =
        canonical.string() + '\n' + std::to_string(std::filesystem::file_size(canonical, error)) + '\n' +
        std::to_string(std::filesystem::last_write_time(canonical, error).time_since_epoch().count());
    {
        const std::lock_guard lock(m_mutex);
        if (const auto found = m_familiesByFile.find(file); found != m_familiesByFile.end())
            return found->second;
    }

    const std::shared_ptr<const Face> face = Face::load(path, Face::kPreferredFace);
    if (!face)
        return nullptr;

    // The first face of a family stays, and with it the glyphs that it has drawn.
    const std::lock_guard lock(m_mutex);
    m_facesByFamily.emplace(face->family(), face);
    const char* family = m_familyNames.insert(face->family()).first->c_str();
    if (m_facesByFamily.at(face->family()) == face)
        m_familiesByFile.emplace(file, family);
    return family;
}

std::shared_ptr<const Face> Engine::faceOf(std::string_view family) const {
    const std::string name = lowerCased(family);
    {
        const std::lock_guard lock(m_mutex);
        if (const auto found = m_facesByFamily.find(name); found != m_facesByFamily.end())
            return found->second;
    }
    return name == "serif" ? settings().layout.fonts.system->faceFor(name, U'a') : nullptr;
}

} // namespace eko
