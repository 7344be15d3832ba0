/*
 * Sets the engine up with one fixed page, font and style, and wraps its C calls for rendering a
 * page and listing its sentences. startEngine() comes first, and the other setters may be called
 * again later to change a single setting. What the wrappers return is copied out of the engine's
 * memory, so callers have nothing to free.
 */
#pragma once

#include "engine/eko.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// The engine as the app uses it, for the tests, the fuzzer and the benchmark.

constexpr int kPageWidth = 750;
constexpr int kPageHeight = 1334;
constexpr float kZoom = 2;
// Alpha is in the top byte and blue in the lowest.
constexpr uint32_t kInk = 0xFF262626;
constexpr const char* kBuiltInFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// The scale is relative to 16 points: 18 gives 1.125, which together with the zoom makes an em of
// 36 pixels.
inline void setFontSize(float points) {
    eko_set_zoom(kZoom, points / 16);
}

inline void setColors(uint32_t text, uint32_t background) {
    const EkoHeaderStyle header{text, 1.5f, 1, 1.5f, 1.5f, {0.1f, 0.2f}, 0};
    eko_set_header_style(&header);
    eko_set_default_colors(text, background);
}

/// In the app's order, which adds fonts before it starts the engine.
inline void startEngine(const char* configDirectory = "") {
    eko_set_sentence_mode(EKO_SENTENCES_ON, 0, 100);
    // The name returned here is used again after eko_engine_init(), so it has to outlast that
    // call.
    const char* family = eko_add_font(kBuiltInFont);
    eko_engine_init(configDirectory, "");
    setFontSize(18);
    eko_set_page_geometry(kPageWidth, kPageHeight, 300, 300);
    const EkoDefaultStyle style{{40, 20, 40, 20}, family, family, 1.618f, 2, 0, 1.618f};
    eko_set_default_style(&style);
    eko_set_param(EKO_PARAM_LAYOUT_FLAGS, EKO_LAYOUT_JUSTIFY | EKO_LAYOUT_HYPHENATE);
    eko_set_replace_font(family, family);
    setColors(kInk, 0xFFFFFFFF);
}

struct PageImage {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(kPageWidth * kPageHeight);

    /// Clears the pixels first.
    int render(EkoBookHandle book, int chapter, int page) {
        std::memset(pixels.data(), 0, pixels.size() * sizeof(uint32_t));
        // A row is 3000 bytes, and 1334 rows make 4002000.
        EkoBitmap bitmap{0, kPageWidth, kPageHeight, kPageWidth * 4, kPageWidth * kPageHeight * 4, pixels.data()};
        return eko_book_render_page(book, chapter, page, &bitmap, 0, 0, nullptr);
    }
};

struct PageSentence {
    std::string text;
    int start = 0;
    int end = 0;
    std::vector<EkoRectAreaStruct> rects;
};

inline std::vector<PageSentence> sentencesOf(EkoBookHandle book, int chapter, int page) {
    std::vector<PageSentence> sentences;
    EkoSentenceStruct* list = eko_book_get_sentences(book, chapter, page, {0, 0, kPageWidth, kPageHeight});
    // Text and rectangles are copied because the list is freed before the return. A null list
    // gives an empty vector.
    for (const EkoSentenceStruct* node = list; node; node = node->next)
        sentences.push_back({node->text, node->start, node->end, {node->rects, node->rects + node->rectCount}});
    eko_free_sentences(list);
    return sentences;
}
