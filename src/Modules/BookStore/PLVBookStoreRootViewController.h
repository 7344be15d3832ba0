#pragma once

#include "App/Shared/Base/PLVUIViewController.h"

namespace pelio {

// The bookstore tab.
class PLVBookStoreRootViewController : public PLVUIViewController {};

} // namespace pelio
