#pragma once

#include "engine/util/LruCache.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct FT_FaceRec_;
struct FT_LibraryRec_;
struct FT_StreamRec_;
struct hb_blob_t;
struct hb_font_t;

namespace eko {

class File;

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

/// The glyph masks of every face within one budget, the least recently drawn going first. A Chinese novel draws
/// thousands of characters, each at every size and style that the reader has tried and in every font, so that masks
/// kept for each face apart grew with all that hours of reading had seen. Safe to use from several threads.
class GlyphMasks {
public:
    /// Several thousand glyphs at a reading size on a screen of two pixels a point: the characters of the pages around
    /// the one being read, and most of a chapter's.
    static constexpr size_t kMaxBytes = 8 << 20;

    static GlyphMasks& shared();

    /// Null when the mask is not kept.
    std::shared_ptr<const GlyphMask> find(uint64_t face, uint64_t key);
    void insert(uint64_t face, uint64_t key, std::shared_ptr<const GlyphMask> mask);
    size_t bytes() const;

private:
    struct KeyHash {
        size_t operator()(const std::pair<uint64_t, uint64_t>& key) const {
            return std::hash<uint64_t>()(key.first * 0x9E3779B97F4A7C15ull ^ key.second);
        }
    };

    mutable std::mutex m_mutex;
    LruCache<std::pair<uint64_t, uint64_t>, std::shared_ptr<const GlyphMask>, KeyHash> m_masks{kMaxBytes};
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
    Face();

    bool openFace(int index);
    GlyphMask rasterize(const GlyphRequest& request) const;

    std::string m_path;
    std::string m_family;
    hb_blob_t* m_file = nullptr;
    hb_font_t* m_font = nullptr;
    float m_emsPerUnit = 0;

    mutable std::once_flag m_boldSearched;
    mutable std::shared_ptr<const Face> m_bold;

    // Tells this face's masks from another's, even from those of a face that was freed where this one now lies.
    const uint64_t m_serial;

    mutable std::mutex m_mutex; // guards the rasterizer
    FT_LibraryRec_* m_library = nullptr;
    FT_FaceRec_* m_face = nullptr;
    // The rasterizer reads the outlines from the file as it needs them, not through the mapping that shaping reads its
    // tables from: a Chinese font's outlines are most of its megabytes, and every character ever drawn would keep its
    // pages of them resident for as long as the face lives.
    std::unique_ptr<File> m_outlines;
    std::unique_ptr<FT_StreamRec_> m_stream;
};

} // namespace eko
