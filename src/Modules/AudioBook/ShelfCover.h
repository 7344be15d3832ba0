#pragma once

#include <QImage>
#include <QString>

namespace pelio {

// Port: the cover that the bookshelf drew for the book it opened last, which is the artwork of a local book being
// listened to. Unconnected, a local book has no artwork.
class ShelfCover {
public:
    virtual ~ShelfCover() = default;

    // Null unless `bookId` is the book last opened from the shelf.
    virtual QImage coverImage(const QString& /*bookId*/) const { return {}; }
};

} // namespace pelio
