#pragma once

#include <exception>
#include <string_view>

namespace eko {

/// No exception may cross the C interface. Running out of memory on a monstrous book fails that call, not the app.
template <typename Result, typename Call>
Result guarded(Result failure, Call call) noexcept {
    try {
        return call();
    } catch (const std::exception&) {
        return failure;
    }
}

/// Null counts as empty.
inline std::string_view textOf(const char* text) {
    return text ? text : "";
}

} // namespace eko
