#pragma once

#include "Content/ReaderData/EKODataManagerDelegate.h"
#include "Platform/System/Clock.h"

#include <QObject>

namespace pelio {

class NVKRootViewController;

// Refreshes an online book from the server once for each opening, and tells the user what has changed about it.
class BookStatusCheck : public QObject {
public:
    explicit BookStatusCheck(NVKRootViewController& reader) : m_reader(reader) {}

    // Once the first chapter has been looked up.
    void checkOpenedBook();
    // Does nothing when the refresh has begun already, or without a network.
    void doUpdateBookDataAndCheckStatus();

private:
    BookNotices didUpdate(BookNotices due, bool wasReadable);
    void showBookInValidAlertAfterDelay(Duration delay);

    NVKRootViewController& m_reader;
};

} // namespace pelio
