#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct FT_FaceRec_;
struct FT_LibraryRec_;
struct hb_blob_t;
struct hb_font_t;

namespace eko {

/// How a glyph is to be drawn.
struct GlyphRequest {
    static constexpr int kPhases = 4;

    uint16_t glyph = 0;
    float size = 0;
    int phase = 0; ///< how many quarters of a pixel it stands to the right
    bool embolden = false;
    bool slant = false;
};

/// A glyph's coverage, a byte a pixel.
struct GlyphMask {
    int left = 0;
    int top = 0; ///< above the baseline
    int width = 0;
    int height = 0;
    int wordsPerRow = 0;
    std::vector<uint32_t> words;
};

/// One face of a font file. Safe to use from several threads. Measures are in ems.
class Face {
public:
    /// How far a slanted glyph leans for each unit of its height.
    static constexpr float kSlant = 0.2f;

    /// Of a collection, the Simplified Chinese face if there is one.
    static constexpr int kPreferredFace = -1;

    struct Ink {
        float left = 0;
        float right = 0;
    };

    /// Null unless the file is a scalable TrueType or OpenType font.
    static std::shared_ptr<Face> load(const std::string& path, int index);

    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
    ~Face();

    /// In lower case.
    const std::string& family() const { return m_family; }

    /// 0 when the face lacks the character.
    uint16_t glyphFor(char32_t character) const;
    float advanceOf(uint16_t glyph) const;
    Ink inkOf(uint16_t glyph) const;

    hb_font_t* shapingFont() const { return m_font; }
    float emsPerUnit() const { return m_emsPerUnit; }

    /// The family's bold face, if its file lies beside this one.
    std::shared_ptr<const Face> bold() const;

    std::shared_ptr<const GlyphMask> mask(const GlyphRequest& request) const;

private:
    Face() = default;

    bool openFace(int index);
    GlyphMask rasterize(const GlyphRequest& request) const;

    std::string m_path;
    std::string m_family;
    hb_blob_t* m_file = nullptr;
    hb_font_t* m_font = nullptr;
    float m_emsPerUnit = 0;

    mutable std::once_flag m_boldSearched;
    mutable std::shared_ptr<const Face> m_bold;

    mutable std::mutex m_mutex; // guards the rasterizer and its masks
    FT_LibraryRec_* m_library = nullptr;
    FT_FaceRec_* m_face = nullptr;
    mutable std::unordered_map<uint64_t, std::shared_ptr<const GlyphMask>> m_masks;
    mutable size_t m_maskBytes = 0;
};

} // namespace eko
