/*
 * Opens the file in the shared engine, copies author, title and cover bytes into plain values, and
 * lets the book go on return; a file that fails to open gives nothing.
 */
#include "Reader/Engine/EngineBookInspector.h"

#include "Reader/Engine/EKOBook.h"
#include "Reader/Engine/EKOReadEngine.h"

namespace pelio {

std::optional<BookFileInfo> EngineBookInspector::inspect(const QString& path) {
    const auto opened = EKOReadEngine::sharedInstance().openBookByFilePath(path, {});
    if (!opened)
        return std::nullopt;

    const EKOBook& book = **opened;
    const EKOBook::MetaData metaData = book.getMetaData();
    return BookFileInfo{
        .author = metaData.author, .cover = book.getObjectRawData(metaData.coverPath), .title = metaData.title};
}

} // namespace pelio
