#pragma once

namespace pelio {

// Lets the reader, the catalogue, the user's session and the shelf reach the partner platform. Call once at start-up.
void connectPartner();

} // namespace pelio
