/*
 * Opens a font file through two libraries and draws its glyphs into masks that are cached for all
 * faces together. HarfBuzz answers for names, character lookup and advances, FreeType for ink
 * extents and outlines; both are opened at the same face index, so glyph numbers agree. A request
 * for a mask goes to the shared cache first and is rasterized only on a miss. Each face's mutex
 * guards its FreeType state, while the cache has a mutex of its own.
 */
#include "engine/fonts/Face.h"

#include "engine/containers/File.h"
#include "engine/util/Owned.h"
#include "engine/util/Strings.h"

#include <atomic>
#include <cmath>
#include <filesystem>
#include <ft2build.h>
#include <hb-ot.h>
#include <limits>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace eko {
namespace {

/// What a kept mask costs besides its pixels: its place in the cache and the pointer that shares it.
constexpr size_t kMaskOverhead = 96;
// A share of the font size: at 20 pixels, 20 x 0.03 x 64 rounds to 38 units, about 0.6 of a pixel.
constexpr float kEmboldenStrength = 0.03f;
constexpr int kMaxGlyphSide = 4096;
constexpr int kSubpixels = 64;

/// Below this size, strokes that are not fitted to the pixel rows look blurred.
constexpr float kHintingLimit = 28;

// The typographic family is tried first because the older name may include a weight or width. The
// result is in lower case, and empty when the font has neither name.
std::string familyOf(hb_face_t* face) {
    for (const hb_ot_name_id_t id : {HB_OT_NAME_ID_TYPOGRAPHIC_FAMILY, HB_OT_NAME_ID_FONT_FAMILY}) {
        char name[128];
        unsigned length = sizeof name;
        if (hb_ot_name_get_utf8(face, id, hb_language_from_string("en", -1), &length, name) > 0)
            return lowerCased({name, length});
    }
    return {};
}

// Takes the first face whose family ends in " sc", looking at no more than 64, else face 0.
int preferredIndex(hb_blob_t* file) {
    constexpr unsigned kMaxFaces = 64;
    for (unsigned index = 0; index < std::min(hb_face_count(file), kMaxFaces); ++index) {
        const Owned<hb_face_t, hb_face_destroy> face(hb_face_create(file, index));
        if (familyOf(face.get()).ends_with(" sc"))
            return static_cast<int>(index);
    }
    return 0;
}

// Serials rather than addresses identify faces in the cache: an address can be reused after a face
// is gone, and its old masks would then be found for another font.
std::atomic<uint64_t> faceSerials = 0;

// A read of no bytes only asks whether the offset lies within the file.
unsigned long readOutlines(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
    if (count == 0)
        return offset > stream->size ? 1 : 0;
    return static_cast<const File*>(stream->descriptor.pointer)->read(offset, buffer, count);
}

} // namespace

GlyphMasks& GlyphMasks::shared() {
    static GlyphMasks masks;
    return masks;
}

std::shared_ptr<const GlyphMask> GlyphMasks::find(uint64_t face, uint64_t key) {
    const std::lock_guard lock(m_mutex);
    return m_masks.find({face, key}).value_or(nullptr);
}

// The size is computed before the pointer is moved away. A mask of 30 words is charged 120 bytes
// on top of the two fixed parts.
void GlyphMasks::insert(uint64_t face, uint64_t key, std::shared_ptr<const GlyphMask> mask) {
    const size_t bytes = sizeof(GlyphMask) + kMaskOverhead + mask->words.size() * sizeof(uint32_t);
    const std::lock_guard lock(m_mutex);
    m_masks.insert({face, key}, std::move(mask), bytes);
}

size_t GlyphMasks::bytes() const {
    const std::lock_guard lock(m_mutex);
    return m_masks.cost();
}

Face::Face() : m_serial(++faceSerials) {}

std::shared_ptr<Face> Face::load(const std::string& path, int index) {
    if (!File(path).isOpen())
        return nullptr;

    std::shared_ptr<Face> face(new Face);
    face->m_path = path;
    face->m_file = hb_blob_create_from_file(path.c_str());
    // When opening fails halfway, dropping the pointer runs the destructor, which releases what
    // was acquired.
    return face->openFace(index == kPreferredFace ? preferredIndex(face->m_file) : index) ? face : nullptr;
}

bool Face::openFace(int index) {
    m_outlines = std::make_unique<File>(m_path);
    if (!m_outlines->isOpen() || m_outlines->size() > std::numeric_limits<unsigned long>::max())
        return false;
    // FreeType keeps using this record and the file behind it as glyphs are loaded, so both must
    // live as long as m_face.
    m_stream = std::make_unique<FT_StreamRec>();
    m_stream->size = static_cast<unsigned long>(m_outlines->size());
    m_stream->descriptor.pointer = m_outlines.get();
    m_stream->read = readOutlines;
    FT_Open_Args source{};
    source.flags = FT_OPEN_STREAM;
    source.stream = m_stream.get();
    if (FT_Init_FreeType(&m_library) != 0 || FT_Open_Face(m_library, &source, index, &m_face) != 0)
        return false;
    // Rasterizing needs outlines, and HarfBuzz's lookups need SFNT tables.
    if (!FT_IS_SCALABLE(m_face) || !FT_IS_SFNT(m_face))
        return false;

    const Owned<hb_face_t, hb_face_destroy> face(hb_face_create(m_file, index));
    m_font = hb_font_create(face.get());
    // The font holds its own reference to the face. Being immutable, it can be read by several
    // threads, which is why glyphFor and advanceOf take no lock.
    hb_font_make_immutable(m_font);
    m_emsPerUnit = 1.f / static_cast<float>(hb_face_get_upem(face.get()));
    m_family = familyOf(face.get());
    if (m_family.empty() && m_face->family_name)
        m_family = lowerCased(m_face->family_name);
    return !m_family.empty() && hb_face_get_glyph_count(face.get()) > 0;
}

Face::~Face() {
    // Also closes m_face. It happens in the destructor's body, while the stream and file members
    // that FreeType reads through still exist.
    FT_Done_FreeType(m_library);
    hb_font_destroy(m_font);
    hb_blob_destroy(m_file);
}

// Returns 0, the glyph for missing characters, when the font does not map the character.
uint16_t Face::glyphFor(char32_t character) const {
    hb_codepoint_t glyph = 0;
    return hb_font_get_nominal_glyph(m_font, character, &glyph) ? static_cast<uint16_t>(glyph) : 0;
}

float Face::advanceOf(uint16_t glyph) const {
    return static_cast<float>(hb_font_get_glyph_h_advance(m_font, glyph)) * m_emsPerUnit;
}

// Gives the left and right edges of the ink in ems: with 1000 units to the em, a bearing of 50 and
// a width of 400 give 0.05 and 0.45. The lock is needed because every load overwrites the face's
// one glyph slot.
Face::Ink Face::inkOf(uint16_t glyph) const {
    const std::lock_guard lock(m_mutex);
    if (FT_Load_Glyph(m_face, glyph, FT_LOAD_NO_SCALE) != 0)
        return {};
    const FT_Glyph_Metrics& metrics = m_face->glyph->metrics;
    return {static_cast<float>(metrics.horiBearingX) * m_emsPerUnit,
            static_cast<float>(metrics.horiBearingX + metrics.width) * m_emsPerUnit};
}

// Looks beside the resolved file, so "X-Regular.ttf" leads to "X-Bold.ttf" and "X.otf" to
// "X-Bold.otf". The search runs once, and a failure is remembered as null. A neighbour of another
// family is refused.
std::shared_ptr<const Face> Face::bold() const {
    std::call_once(m_boldSearched, [this] {
        std::error_code error;
        const std::filesystem::path path = std::filesystem::canonical(m_path, error);
        std::string stem = path.stem().string();
        if (constexpr std::string_view kRegular = "-Regular"; stem.ends_with(kRegular))
            stem.resize(stem.size() - kRegular.size());

        const auto face = load(path.parent_path() / (stem + "-Bold" + path.extension().string()),
                               static_cast<int>(m_face->face_index));
        if (face && face->family() == m_family)
            m_bold = face;
    });
    return m_bold;
}

std::shared_ptr<const GlyphMask> Face::mask(const GlyphRequest& request) const {
    // Packs the glyph into bits 0 to 15, the phase into 16 and 17, slant into 18, embolden into 19
    // and the size in 64ths of a pixel above them. A further phase bit would run into the slant.
    // Size 16 becomes 1024 << 20.
    const uint64_t key = static_cast<uint64_t>(request.size * kSubpixels) << 20 | request.embolden << 19 |
                         request.slant << 18 | request.phase << 16 | request.glyph;
    GlyphMasks& masks = GlyphMasks::shared();
    if (auto known = masks.find(m_serial, key))
        return known;

    const std::lock_guard lock(m_mutex);
    // Another thread may have drawn it meanwhile.
    if (auto known = masks.find(m_serial, key))
        return known;
    // The lock stays held while drawing, since rasterize changes the face's size and glyph slot.
    // An empty mask is cached as well, so a glyph that cannot be drawn is not tried again.
    auto mask = std::make_shared<const GlyphMask>(rasterize(request));
    masks.insert(m_serial, key, mask);
    return mask;
}

GlyphMask Face::rasterize(const GlyphRequest& request) const {
    const FT_Int32 hinting =
        request.size < kHintingLimit ? FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_AUTOHINT : FT_LOAD_NO_HINTING;
    // Zero resolutions mean 72 dpi, which makes the point size equal the pixel size; a zero width
    // copies the height.
    if (FT_Set_Char_Size(m_face, 0, static_cast<FT_F26Dot6>(request.size * kSubpixels), 0, 0) != 0 ||
        FT_Load_Glyph(m_face, request.glyph, FT_LOAD_NO_BITMAP | hinting) != 0 ||
        m_face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return {};

    FT_Outline* outline = &m_face->glyph->outline;
    if (request.embolden)
        FT_Outline_Embolden(outline, std::lround(request.size * kEmboldenStrength * kSubpixels));
    if (request.slant) {
        constexpr FT_Fixed kOne = 0x10000;
        // Shifts x in proportion to y, so points on the baseline stay where they are.
        const FT_Matrix shear{kOne, static_cast<FT_Fixed>(kSlant * kOne), 0, kOne};
        FT_Outline_Transform(outline, &shear);
    }
    FT_Outline_Translate(outline, request.phase * kSubpixels / GlyphRequest::kPhases, 0);

    FT_BBox box;
    FT_Outline_Get_CBox(outline, &box);
    GlyphMask mask;
    // The box is widened to whole pixels, also for negative values: an xMin of -10 gives -1 and an
    // xMax of 70 gives 2, hence a width of 3.
    const int bottom = static_cast<int>(box.yMin >> 6);
    mask.left = static_cast<int>(box.xMin >> 6);
    mask.top = static_cast<int>((box.yMax + kSubpixels - 1) >> 6);
    mask.width = static_cast<int>((box.xMax + kSubpixels - 1) >> 6) - mask.left;
    mask.height = mask.top - bottom;
    // A glyph without ink, such as a space, ends here with an empty mask.
    if (mask.width <= 0 || mask.height <= 0 || mask.width > kMaxGlyphSide || mask.height > kMaxGlyphSide)
        return {};

    // Rows are padded to whole 32-bit words: a width of 10 takes 3 words, or 12 bytes.
    mask.wordsPerRow = (mask.width + 3) / 4;
    mask.words.resize(static_cast<size_t>(mask.wordsPerRow) * mask.height);
    FT_Bitmap bitmap{};
    bitmap.rows = mask.height;
    bitmap.width = mask.width;
    // A positive pitch puts the top row first.
    bitmap.pitch = mask.wordsPerRow * 4;
    bitmap.buffer = reinterpret_cast<unsigned char*>(mask.words.data());
    bitmap.num_grays = 256;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    // Moves the box's lower left corner to the origin, because FreeType draws only what lies
    // within the bitmap from there.
    FT_Outline_Translate(outline, -mask.left * kSubpixels, -bottom * kSubpixels);
    FT_Outline_Get_Bitmap(m_library, outline, &bitmap);
    return mask;
}

} // namespace eko
