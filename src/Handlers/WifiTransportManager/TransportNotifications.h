#pragma once

#include "Platform/System/Notification.h"

#include <QString>

#include <functional>
#include <memory>

// How the app follows an upload. All are posted on the main thread.
namespace pelio {

// What became of a received file.
enum class ImportOutcome {
    Asking, // not an outcome yet: the user is being asked about the file, and the outcome follows later
    Imported,
    NotABook, // the shelf could not open it: another kind of file, a damaged or an empty one
    Declined, // the user kept the book of that name that was on the shelf
    ShelfFull,
    NotTaken, // the import was left before the file was dealt with
};

// Tells the server what became of one file, once: later answers are ignored, and a file that nobody answers for by
// the time the last copy goes counts as not taken. `Asking` may come first, and does not count as that answer. Copies
// may travel to any thread.
class ImportAnswer {
public:
    ImportAnswer() = default;
    explicit ImportAnswer(std::function<void(ImportOutcome)> receiver);

    void operator()(ImportOutcome outcome) const;

private:
    struct Receiver;
    std::shared_ptr<Receiver> m_receiver;
};

struct TransportProgress {
    QString filePath;
    double progress = 0; // exactly 1 only when the file is complete
    ImportAnswer answer; // given with the complete file
};

inline constexpr Notification<TransportProgress> kNewTransportBook{"NotificationPLVNewTransportBook"};
inline constexpr Notification<TransportProgress> kTransportBookProgressChanged{
    "NotificationPLVTransportBookProgressChanged"};
// Carries where what came of the cut-off file is kept, offered to nobody; empty when nothing was kept.
inline constexpr Notification<QString> kTransportBookInterruption{"NotificationPLVTransportBookInterruption"};
inline constexpr Notification<> kBookshelfOverMax{"NotificationPLVBookshelfOverMax"};
// A received file was not put on the shelf after all.
inline constexpr Notification<> kTransportBookCoverCancle{"NotificationPLVTransportBookCoverCancle"};

} // namespace pelio
