/*
 * Chooses a cover in a fixed order: the picture that the book already holds, its remote address,
 * its local file, and last a built-in default.
 */
#include "Content/DataSource/BookCover.h"

#include "CommonLibs/Files/PLVFileManager.h"
#include "Platform/System/Files.h"
#include "Platform/Ui/ImageEffects.h"
#include "Platform/Ui/ImageView.h"

namespace pelio {
namespace {

constexpr int kDefaultCoverCount = 4;

QImage defaultCover(const PLVBookModel& book) {
    // Negative indexes count as 0 and large ones wrap round: 6 % 4 picks cover 2.
    const int index = std::max(book.defaultCoverIndex, 0) % kDefaultCoverCount;
    return picture(QString("bookshelf_default_cover_%1.png").arg(index));
}

} // namespace

void showBookCover(PLVBookModel& book, ImageView& view) {
    if (!book.coverImage.isNull())
        return view.setImage(book.coverImage);

    if (!book.isLocalBook() && !book.coverUrl.isEmpty())
        return view.setImageUrl(book.coverUrl, makeOpaqueImage(defaultCover(book), view.size()));

    // A failed load leaves coverImage null, so the default is shown and the file is tried again
    // next time.
    if (book.isLocalBook() && isPlainPathComponent(book.coverUrl))
        book.coverImage.load(PLVFileManager::sharedInstance().getLocalBooksDir() + '/' + book.coverUrl);
    view.setImage(book.coverImage.isNull() ? defaultCover(book) : makeOpaqueImage(book.coverImage, view.size()));
}

} // namespace pelio
