#pragma once

#include "Reader/Core/EKOReadPageViewControllerDataSourceDelegate.h"

namespace pelio {

// Port: the reader's listening mode, as the reading screen sees it. It is only asked while the mode is on, and while it
// is unconnected the mode never comes on.
class ReaderListening {
public:
    virtual ~ReaderListening() = default;

    // A new page came to rest, by the listening itself or by the user. The sentence pan is taken from the page that
    // was shown before, then this is asked.
    virtual void removePanGesture() {}
    virtual void readPageAfterPageChangeFinished(PageChangeOperation /*operation*/) {}
    // A tap on the page: shows or hides the listening panel. False when it did neither.
    virtual bool tapPage() { return false; }
    // Escape: closes the listening panel. False when it was not open.
    virtual bool closePanel() { return false; }
    // The book is being closed, or the user changed.
    virtual void audioBookExit() {}
    virtual void clearPageState() {}
    // A page bought its chapter by itself, or failed to; the result is a PLVBuyResult.
    virtual void autoBuyFinish(const QString& /*bookId*/, qint64 /*chapterId*/, qint64 /*result*/) {}
};

} // namespace pelio
