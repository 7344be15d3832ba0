#pragma once

#include <QString>

namespace pelio {

// Which of the app's parameters a page's address gets. One on a foreign host never gets any.
enum class AddShareUrlMode { Common = 0, Unchanged = 1, AccountPages = 2 };

// The address of a general-purpose page, as it was given.
struct PublicPageAddress {
    QString url;
    QString innerTag; // an anchor, with or without its "#"
    AddShareUrlMode mode = AddShareUrlMode::Common;

    // With the parameters as they are now, and the anchor.
    QString toLoad() const;
};

} // namespace pelio
