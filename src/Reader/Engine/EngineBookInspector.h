#pragma once

#include "CommonLibs/Shelf/BookFileInspector.h"

namespace pelio {

// Tells the import whether the engine can open a file, and what the file says about itself.
class EngineBookInspector : public BookFileInspector {
public:
    std::optional<BookFileInfo> inspect(const QString& path) override;
};

} // namespace pelio
