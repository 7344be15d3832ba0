#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace pelio {

struct BookFileInfo {
    QString author;
    QByteArray cover; // the picture file's bytes; empty when the book has none
    QString title;    // empty when the file names none
};

// Port: asks the reading engine about a file before it is imported. Called on the main thread, so it reads no more
// than it must.
class BookFileInspector {
public:
    virtual ~BookFileInspector() = default;

    // Nothing when the file is not a book that can be opened.
    virtual std::optional<BookFileInfo> inspect(const QString& /*path*/) { return std::nullopt; }
};

} // namespace pelio
