#pragma once

#include "engine/EpubWriter.h"
#include "engine/ReaderSetup.h"

#include <gmock/gmock.h>
#include <optional>

constexpr int kEm = 36;
constexpr EkoRectAreaStruct kContent{40, 80, 710, 1254};

struct CatalogRow {
    int chapter = 0;
    int level = 0;
    std::string title;
    std::string uri;
};

std::string repeated(const std::string& text, int count);
std::string withoutBlanks(std::string text);
std::string pngOf(int width, int height, uint32_t color);

/// A started engine, a scratch folder, and one open book at a time.
class EngineTest : public testing::Test {
protected:
    EngineTest();
    ~EngineTest() override;

    /// These return the error of the status record.
    int openPath(const std::filesystem::path& path);
    int open(const std::string& name, const std::string& bytes);
    int openEpub(const Entries& entries);

    /// Returns the page count.
    int openPage(const std::string& html, const Entries& otherEntries = {});
    int feed(const std::string& text, const char* title = nullptr, int chapter = 0);

    int paginate(int chapter = 0) { return eko_book_paginate_chapter(m_book, chapter, 0, nullptr); }
    int pageCount(int chapter = 0);
    int offsetOfPage(int page, int chapter = 0);
    int pageOfOffset(int offset, int chapter = 0, int kind = EKO_BOOKMARK_TEXT_OFFSET);
    std::vector<CatalogRow> catalog();
    std::vector<std::string> catalogTitles();

    /// Of all pages of a paginated chapter.
    std::vector<std::string> sentenceTexts(int chapter = 0);
    std::string textOf(int chapter = 0);

    /// Around the sentence on the first page that begins with `start`.
    EkoRectAreaStruct rectOf(const std::string& start);

    /// Around everything that is drawn on the page, which it leaves in m_image.
    std::optional<EkoRectAreaStruct> inkOf(int page, int chapter = 0);
    bool hasPixel(uint32_t color) const;
    void expectInkInsideMargins(int chapter = 0);

    std::filesystem::path m_folder;
    EkoBookHandle m_book = nullptr;
    PageImage m_image;
};
