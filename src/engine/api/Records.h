#pragma once

#include "engine/api/Book.h"
#include "engine/eko.h"
#include "engine/layout/PageQueries.h"

namespace eko {

// Copies for the caller, who gives each back to its eko_free_* function.

EkoBookMetaData* newRecord(const Metadata& metadata);
EkoChapterInfo* newRecord(const Book::ChapterInfo& info);
EkoCatalogNode* newRecord(const std::vector<CatalogEntry>& catalog);
EkoObjectStruct* newRecord(const Hit& hit);
EkoSentenceStruct* newRecord(const std::vector<Sentence>& sentences, int chapter, const EkoRectAreaStruct& clip);
EkoObjectRawData* newRawData(std::string_view bytes);

} // namespace eko
