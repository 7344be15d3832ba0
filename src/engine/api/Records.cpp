/*
 * Turns the engine's values into C records that belong to the caller, and frees such records
 * again. The strings and arrays made here are each a new[] allocation of their own, so the free
 * functions can delete[] them one by one. Lists are linked through `next` and built from the back,
 * so that they come out in the order of their source.
 */
#include "engine/api/Records.h"

#include "engine/util/Unicode.h"

#include <cmath>
#include <utility>

namespace eko {
namespace {

// string_view::copy gives the number of characters copied, which is where the terminator goes:
// "abc" takes 4 bytes with the zero at index 3. Empty text still gets an array of one byte, not
// null.
char* copyOf(std::string_view text) {
    char* copy = new char[text.size() + 1];
    copy[text.copy(copy, text.size())] = '\0';
    return copy;
}

// Each edge is rounded by itself, so rectangles that share an edge still share it afterwards.
// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
EkoRectAreaStruct wholePixels(const Rect& rect) {
    const auto rounded = [](float value) { return static_cast<int>(std::lround(value)); };
    return {rounded(rect.left), rounded(rect.top), rounded(rect.right), rounded(rect.bottom)};
}

} // namespace

EkoBookMetaData* newRecord(const Metadata& metadata) {
    return new EkoBookMetaData{copyOf(metadata.title), copyOf(metadata.author), copyOf(metadata.coverPath)};
}

EkoChapterInfo* newRecord(const Book::ChapterInfo& info) {
    return new EkoChapterInfo{copyOf(info.title), info.pageCount, info.start, info.end};
}

EkoCatalogNode* newRecord(const std::vector<CatalogEntry>& catalog) {
    EkoCatalogNode* first = nullptr;
    // For entries A, B, C the node of C is made first with a null `next`, then B pointing to C,
    // then A, which is returned. An empty catalog gives null.
    for (auto entry = catalog.rbegin(); entry != catalog.rend(); ++entry) {
        first = new EkoCatalogNode{entry->chapter, copyOf(entry->uri.toString()), copyOf(entry->title),
                                   static_cast<uint16_t>(entry->level), first};
    }
    return first;
}

EkoObjectStruct* newRecord(const Hit& hit) {
    auto* object = new EkoObjectStruct{hit.picture ? EKO_OBJECT_IMAGE : EKO_OBJECT_TEXT,
                                       new EkoRectAreaStruct(wholePixels(hit.rect)), nullptr, nullptr, nullptr};
    if (hit.picture) {
        // The empty fields are copies too, as eko_free_object_info passes them to delete[], which
        // a literal must never reach.
        object->image = new EkoObjImageStruct{copyOf(hit.picture->path), copyOf(hit.picture->altText), copyOf(""),
                                              copyOf(""), hit.picture->width > 0 ? EKO_IMAGE_DISPLAYABLE : 0};
    }
    if (hit.link)
        object->link = new EkoObjHrefStruct{copyOf(""), copyOf(*hit.link), copyOf("")};
    return object;
}

EkoSentenceStruct* newRecord(const std::vector<Sentence>& sentences, int chapter, const EkoRectAreaStruct& clip) {
    EkoSentenceStruct* first = nullptr;
    for (auto sentence = sentences.rbegin(); sentence != sentences.rend(); ++sentence) {
        first = new EkoSentenceStruct{chapter,
                                      static_cast<int>(sentence->start),
                                      static_cast<int>(sentence->end),
                                      copyOf(toUtf8(sentence->text)),
                                      new EkoRectAreaStruct[sentence->rects.size()],
                                      0,
                                      first};
        // The array has room for all rectangles, but rectCount covers only those that show inside
        // the clip. With a clip from 0 to 100 across, 90 to 120 is cut to 90 to 100, while 100 to
        // 120 is left with no width and dropped. A sentence that loses them all stays in the list
        // with a count of 0.
        for (const Rect& rect : sentence->rects) {
            const EkoRectAreaStruct whole = wholePixels(rect);
            const EkoRectAreaStruct cut{std::max(whole.left, clip.left), std::max(whole.top, clip.top),
                                        std::min(whole.right, clip.right), std::min(whole.bottom, clip.bottom)};
            if (cut.left < cut.right && cut.top < cut.bottom)
                first->rects[first->rectCount++] = cut;
        }
    }
    return first;
}

EkoObjectRawData* newRawData(std::string_view bytes) {
    return new EkoObjectRawData{copyOf(bytes), static_cast<unsigned>(bytes.size())};
}

} // namespace eko

namespace {

/// Frees a record and the arrays that the given members point to.
template <typename Record, typename... Members>
void release(Record* record, Members... members) {
    // The members are read through the record, so a null record must skip this; null members are
    // harmless to delete[].
    if (record)
        (delete[](record->*members), ...);
    delete record;
}

} // namespace

void eko_free_chapter_info(EkoChapterInfo* info) {
    release(info, &EkoChapterInfo::title);
}

void eko_free_bookmark(EkoBookmarkStruct* bookmark) {
    release(bookmark, &EkoBookmarkStruct::text);
}

void eko_free_raw_data(EkoObjectRawData* data) {
    release(data, &EkoObjectRawData::bytes);
}

void eko_free_metadata(EkoBookMetaData* metadata) {
    release(metadata, &EkoBookMetaData::title, &EkoBookMetaData::author, &EkoBookMetaData::coverPath);
}

void eko_free_catalog(EkoCatalogNode* catalog) {
    // std::exchange moves the head on to `next` before release deletes the node that holds it.
    while (catalog)
        release(std::exchange(catalog, catalog->next), &EkoCatalogNode::uri, &EkoCatalogNode::title);
}

void eko_free_sentences(EkoSentenceStruct* sentences) {
    while (sentences)
        release(std::exchange(sentences, sentences->next), &EkoSentenceStruct::text, &EkoSentenceStruct::rects);
}

void eko_free_object_info(EkoObjectStruct* objects) {
    while (objects) {
        release(objects->image, &EkoObjImageStruct::entryPath, &EkoObjImageStruct::altText, &EkoObjImageStruct::title,
                &EkoObjImageStruct::extractedPath);
        release(objects->link, &EkoObjHrefStruct::text, &EkoObjHrefStruct::uri, &EkoObjHrefStruct::title);
        // A single rectangle made by plain new, unlike a sentence's array, so it takes delete and
        // not delete[].
        delete objects->rect;
        delete std::exchange(objects, objects->next);
    }
}
