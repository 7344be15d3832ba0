#pragma once

#include "CommonLibs/Models/BookTypes.h"

namespace pelio {

class ViewController;

// Port: the stand-alone catalogue page, which lives with the reader.
class CatalogScreens {
public:
    virtual ~CatalogScreens() = default;

    // A new page, to be pushed, for a book whose catalogue is loaded. Null while the port is unconnected.
    virtual ViewController* makeCatalogViewController(const BookPtr& /*book*/) { return nullptr; }
};

} // namespace pelio
