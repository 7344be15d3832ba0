#pragma once

#include "engine/fonts/Face.h"

#include <map>

namespace eko {

/// The fonts installed on the device, for what the reader's fonts cannot show. Listing them takes a while, so it only
/// happens at the first need. Safe to use from several threads.
class SystemFonts {
public:
    /// The best face of "serif", "sans-serif" or "monospace" that has the character; null when no font has it.
    std::shared_ptr<const Face> faceFor(const std::string& genericFamily, char32_t character);

private:
    struct Candidates;

    std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<Candidates>> m_candidates;
    std::map<std::pair<std::string, int>, std::shared_ptr<const Face>> m_faces;
};

} // namespace eko
