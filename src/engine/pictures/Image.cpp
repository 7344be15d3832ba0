/*
 * Recognises PNG, JPEG and GIF by their first bytes and turns them into premultiplied ARGB pixels.
 * imageSize() reads only header fields, while decodeImage() runs the decoder for the format. Both
 * pass the dimensions through checkedSize(), and the decoders do so before they allocate the
 * pixels. A decoder that fails returns false, and whatever it has put into the image is dropped.
 */
#include "engine/pictures/Image.h"

#include "engine/util/Owned.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

namespace eko {
namespace {

constexpr int64_t kMaxPixels = 25'000'000;
constexpr uint32_t kMaxSide = 30'000;
constexpr uint32_t kOpaque = 0xFF000000;

enum class Format { Unknown, Png, Jpeg, Gif };

Format formatOf(std::string_view bytes) {
    if (bytes.starts_with("\x89PNG"))
        return Format::Png;
    if (bytes.starts_with("\xFF\xD8"))
        return Format::Jpeg;
    return bytes.starts_with("GIF8") ? Format::Gif : Format::Unknown;
}

/// Big-endian; 0 past the end.
uint32_t numberAt(std::string_view bytes, size_t index, size_t length) {
    // The range test is part of the loop, so a number that is cut short reads as 0 and not as its
    // first bytes.
    uint32_t value = 0;
    for (size_t at = index; at < index + length && index + length <= bytes.size(); ++at)
        value = value << 8 | static_cast<unsigned char>(bytes[at]);
    return value;
}

std::optional<ImageSize> checkedSize(uint32_t width, uint32_t height) {
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide || int64_t{width} * height > kMaxPixels)
        return std::nullopt;
    return ImageSize{static_cast<int>(width), static_cast<int>(height)};
}

std::optional<ImageSize> jpegSize(std::string_view bytes) {
    // Walks the segments after the two-byte start marker. A length counts its own two bytes but
    // not the marker: a segment at 2 with a length of 16 is followed by one at 20. Past the end
    // numberAt() gives 0, which ends the loop.
    for (size_t index = 2; numberAt(bytes, index, 1) == 0xFF;) {
        const uint32_t marker = numberAt(bytes, index + 1, 1);
        // C4, C8 and CC lie among the frame headers but hold no dimensions.
        const bool startsFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startsFrame)
            return checkedSize(numberAt(bytes, index + 7, 2), numberAt(bytes, index + 5, 2));
        index += marker == 0xFF ? 1 : 2 + numberAt(bytes, index + 2, 2);
    }
    return std::nullopt;
}

uint32_t scaled(uint32_t pixel, uint32_t factor) {
    // 200 at a factor of 128 gives 100. The alpha is left out, for the caller to add.
    const auto channel = [&](int shift) { return ((pixel >> shift & 0xFF) * factor + 127) / 255 << shift; };
    return channel(16) | channel(8) | channel(0);
}

bool decodePng(std::string_view bytes, Image& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    const Owned<png_image, png_image_free> release(&png);
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()) || !checkedSize(png.width, png.height))
        return false;

    // Bytes in the order B, G, R, A make 0xAARRGGBB on a little-endian machine.
    png.format = PNG_FORMAT_BGRA;
    png.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    image.size = *checkedSize(png.width, png.height);
    image.pixels.resize(image.size.area());
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr))
        return false;

    for (uint32_t& pixel : image.pixels) {
        // The library delivers colours that are not multiplied by alpha, so that is done here;
        // opaque pixels need no change.
        if (pixel < kOpaque)
            pixel = (pixel & kOpaque) | scaled(pixel, pixel >> 24);
    }
    return true;
}

/// The library reports errors by a jump back to here, so nothing in this function may have a destructor.
bool decodeJpeg(std::string_view bytes, ImageSize needed, Image& image) {
    std::jmp_buf failure;
    jpeg_decompress_struct jpeg{};
    jpeg_error_mgr errors;
    jpeg_progress_mgr progress{};
    jpeg.err = jpeg_std_error(&errors);
    jpeg.client_data = &failure;
    errors.output_message = [](j_common_ptr) {};
    // The library's own handler would end the process. A replacement must not return, hence the
    // jump.
    errors.error_exit = [](j_common_ptr state) { std::longjmp(*static_cast<std::jmp_buf*>(state->client_data), 1); };
    progress.progress_monitor = [](j_common_ptr state) {
        // Each scan is a pass over the whole picture, and a small file can hold thousands.
        constexpr int kMaxScans = 64;
        if (reinterpret_cast<j_decompress_ptr>(state)->input_scan_number > kMaxScans)
            state->err->error_exit(state);
    };
    if (setjmp(failure)) {
        jpeg_destroy_decompress(&jpeg);
        return false;
    }

    jpeg_create_decompress(&jpeg);
    // Set after jpeg_create_decompress(), which clears the struct except for `err` and
    // `client_data`.
    jpeg.progress = &progress;
    jpeg_mem_src(&jpeg, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&jpeg, TRUE);
    if (!checkedSize(jpeg.image_width, jpeg.image_height))
        std::longjmp(failure, 1);

    const bool isCmyk = jpeg.num_components == 4;
    jpeg.out_color_space = isCmyk ? JCS_CMYK : JCS_EXT_BGRA;
    // Lets the decoder shrink by 2, 4 or 8 as long as the result still covers what is needed. A
    // picture of 4000 by 3000 for a space of 900 by 600 stops at 4 and comes out as 1000 by 750.
    while (jpeg.scale_denom < 8 && static_cast<int>(jpeg.image_width / jpeg.scale_denom / 2) >= needed.width &&
           static_cast<int>(jpeg.image_height / jpeg.scale_denom / 2) >= needed.height)
        jpeg.scale_denom *= 2;

    jpeg_start_decompress(&jpeg);
    image.size = {static_cast<int>(jpeg.output_width), static_cast<int>(jpeg.output_height)};
    image.pixels.resize(image.size.area());
    while (jpeg.output_scanline < jpeg.output_height) {
        // Both output formats take four bytes a pixel, so a row goes straight into the image.
        auto* row = reinterpret_cast<JSAMPROW>(&image.pixels[size_t{jpeg.output_scanline} * jpeg.output_width]);
        jpeg_read_scanlines(&jpeg, &row, 1);
    }
    jpeg_destroy_decompress(&jpeg);

    // CMYK files hold their inks inverted, which makes them R, G, B and a brightness.
    for (size_t index = 0; isCmyk && index < image.pixels.size(); ++index) {
        const uint32_t inks = image.pixels[index];
        image.pixels[index] = kOpaque | scaled((inks & 0xFF) << 16 | (inks & 0xFF00) | (inks >> 16 & 0xFF), inks >> 24);
    }
    return true;
}

int readGifBytes(GifFileType* gif, GifByteType* target, int length) {
    // UserData points at decodeGif()'s own view of the bytes, which shrinks as the library reads.
    // At the end the count falls short, which the library takes as an error.
    auto& rest = *static_cast<std::string_view*>(gif->UserData);
    const size_t count = rest.copy(reinterpret_cast<char*>(target), length);
    rest.remove_prefix(count);
    return static_cast<int>(count);
}

void closeGif(GifFileType* gif) {
    DGifCloseFile(gif, nullptr);
}

/// Reads up to the first frame, and notes its transparent colour on the way.
bool seekFirstFrame(GifFileType* gif, GraphicsControlBlock& control) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    while (DGifGetRecordType(gif, &record) == GIF_OK && record == EXTENSION_RECORD_TYPE) {
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) != GIF_OK)
            return false;
        if (block && code == GRAPHICS_EXT_FUNC_CODE)
            DGifExtensionToGCB(block[0], block + 1, &control);
        // The remaining sub-blocks have to be read as well, or the next record would not be found.
        while (block) {
            if (DGifGetExtensionNext(gif, &block) != GIF_OK)
                return false;
        }
    }
    return record == IMAGE_DESC_RECORD_TYPE && DGifGetImageDesc(gif) == GIF_OK;
}

bool decodeGif(std::string_view bytes, Image& image) {
    const Owned<GifFileType, closeGif> gif(DGifOpen(&bytes, readGifBytes, nullptr));
    GraphicsControlBlock control{};
    // No palette index equals this value, so a file without a control block has no transparent
    // colour.
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    if (!gif || !seekFirstFrame(gif.get(), control))
        return false;

    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* palette = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!palette || !checkedSize(gif->SWidth, gif->SHeight) || !checkedSize(frame.Width, frame.Height))
        return false;

    image.size = {gif->SWidth, gif->SHeight};
    image.pixels.resize(image.size.area());
    std::vector<GifPixelType> row(frame.Width);
    using Passes = std::vector<std::pair<int, int>>;
    // Interlaced rows arrive in four passes: of 8 rows, first 0, then 4, then 2 and 6, then 1, 3,
    // 5 and 7.
    for (const auto& [first, step] : frame.Interlace ? Passes{{0, 8}, {4, 8}, {2, 4}, {1, 2}} : Passes{{0, 1}}) {
        for (int y = frame.Top + first; y < frame.Top + frame.Height; y += step) {
            if (DGifGetLine(gif.get(), row.data(), frame.Width) != GIF_OK)
                return false;
            // A frame may reach beyond the screen. Its rows are still read, to keep the decoder in
            // step, but only the part inside is stored. Pixels that are skipped or not covered
            // stay 0, which is transparent.
            for (int x = 0; y < gif->SHeight && x < std::min(frame.Width, gif->SWidth - frame.Left); ++x) {
                if (row[x] == control.TransparentColor || row[x] >= palette->ColorCount)
                    continue;
                const GifColorType& color = palette->Colors[row[x]];
                image.pixels[y * gif->SWidth + frame.Left + x] =
                    kOpaque | color.Red << 16 | color.Green << 8 | color.Blue;
            }
        }
    }
    return true;
}

} // namespace

std::optional<ImageSize> imageSize(std::string_view bytes) {
    switch (formatOf(bytes)) {
    case Format::Png:
        return checkedSize(numberAt(bytes, 16, 4), numberAt(bytes, 20, 4));
    case Format::Jpeg:
        return jpegSize(bytes);
    case Format::Gif:
        // GIF numbers are little-endian, unlike what numberAt() reads, so they are put together
        // from single bytes.
        return checkedSize(numberAt(bytes, 7, 1) << 8 | numberAt(bytes, 6, 1),
                           numberAt(bytes, 9, 1) << 8 | numberAt(bytes, 8, 1));
    case Format::Unknown:
        break;
    }
    return std::nullopt;
}

// Only the JPEG decoder looks at `needed`; PNG and GIF come out in full size.
std::optional<Image> decodeImage(std::string_view bytes, ImageSize needed) {
    Image image;
    const Format format = formatOf(bytes);
    const bool decoded = format == Format::Png    ? decodePng(bytes, image)
                         : format == Format::Jpeg ? decodeJpeg(bytes, needed, image)
                                                  : format == Format::Gif && decodeGif(bytes, image);
    return decoded ? std::optional(std::move(image)) : std::nullopt;
}

} // namespace eko
