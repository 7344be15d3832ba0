#pragma once

namespace pelio {

// Connects the ports through which books, the shelf and the user manager reach catalogues and reading records, makes
// content follow the shelf and the user, and starts the offline-package manager. Call once, before the shelf is used.
void connectContent();

} // namespace pelio
