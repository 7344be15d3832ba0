#pragma once

#include "CommonLibs/Models/BookTypes.h"

#include <functional>

namespace pelio {

// Port: asks the partner reading platform for new chapters. Calls and answers are on the main thread.
class PartnerUpdateCheck {
public:
    virtual ~PartnerUpdateCheck() = default;

    // Answers once for each book that it could check, and never says that it is done.
    virtual void checkMiguBooksUpdate(const BookList& /*books*/,
                                      std::function<void(const BookPtr&, int newChapters)> /*answer*/) {}
    virtual void cancelMiguBooksUpdate() {}
    // The shelf's refresh: asks for the new chapters of its partner books when two hours have passed since it last
    // did. `answer` runs for each book whose badge changed.
    virtual void checkShelfBooksWhenDue(const BookList& /*books*/, std::function<void(const BookPtr&)> /*answer*/) {}
};

} // namespace pelio
