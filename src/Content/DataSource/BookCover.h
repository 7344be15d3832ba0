#pragma once

#include "CommonLibs/Models/PLVBookModel.h"

namespace pelio {

class ImageView;

// Shows the book's cover at the view's size, with its default cover standing in until it has loaded or when there is
// none. A local book keeps the picture that was read.
void showBookCover(PLVBookModel& book, ImageView& view);

} // namespace pelio
