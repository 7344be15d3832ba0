#pragma once

#include <QJsonValue>
#include <QString>

#include <functional>

namespace pelio {

// A purchase's reply brings the whole of the chapters bought. They become the buyer's own chapter files, written in
// the background, so that they open in full at once. `done` runs on the main thread once they are on disk (at once
// when there is nothing to keep), even when a file could not be written: the chapter is then fetched when it opens.
void keepBoughtChapters(const QString& bookId, const QJsonValue& buyReplyData, std::function<void()> done);

} // namespace pelio
