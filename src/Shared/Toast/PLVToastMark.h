#pragma once

namespace pelio {

// What a toast shows above its text.
enum class PLVToastMark {
    None = 0,
    Loading = 1, // a book that turns its pages
    Success = 2,
    Error = 3,
    Spinner = 4,
};

} // namespace pelio
