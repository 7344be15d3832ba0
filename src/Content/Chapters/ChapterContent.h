#pragma once

#include <QString>

#include <functional>

namespace pelio {

// The answer to a request for a chapter's text. For a chapter that must still be paid it holds the whole text too;
// the reading screen cuts the preview.
struct ChapterContent {
    QString text;
    // It was read from a chapter file that was already on the device.
    bool isStored = false;

    bool succeeded() const { return !text.isEmpty(); }
};

using ContentCompletion = std::function<void(const ChapterContent&)>;

} // namespace pelio
