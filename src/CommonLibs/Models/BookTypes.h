#pragma once

#include <QFlags>
#include <QList>

#include <memory>

namespace pelio {

class PLVBookModel;
struct PLVBookReadingInfo;

// The shelf, the reader and the store share one model per book, on the main thread.
using BookPtr = std::shared_ptr<PLVBookModel>;
using BookList = QList<BookPtr>;
using ReadingInfoPtr = std::shared_ptr<PLVBookReadingInfo>;

enum class BookSource { Online = 1, Partner = 5, Local = 11 };

enum class BookState { Unknown = 0, Serializing = 1, Finished = 2 };

enum class PayMode { LimitedFree = -1, Free = 0, WholeBook = 1, ByChapter = 3 };

// Of the stored catalogue.
enum class UpdateStatus { NewChapters = 1, FetchWhole = 2, Current = 3 };

enum class OfflineStatus {
    None = 0,
    WholeDownloading = 1,
    WholeStored = 2,
    PreviewDownloading = 3,
    PreviewStored = 4,
    StoredWithNewChapters = 5,
};

enum class BookOption { Hidden = 0x1, Readable = 0x4, Monthly = 0x8 };
using BookOptions = QFlags<BookOption>;

enum class BookClientOption { HideVolumes = 0x1, LimitedFreeNoticed = 0x2, MonthlyChanged = 0x4 };
using BookClientOptions = QFlags<BookClientOption>;

// What the bookmark server has not been told yet.
enum class BookAction { Added = 0x1, PositionSaved = 0x2 };
using BookActions = QFlags<BookAction>;

} // namespace pelio
