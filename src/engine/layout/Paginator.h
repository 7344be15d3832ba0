#pragma once

#include "engine/layout/Layout.h"
#include "engine/layout/Settings.h"

namespace eko {

/// A document without blocks has no pages.
Layout paginate(std::shared_ptr<const Document> document, const LayoutSettings& settings);

} // namespace eko
