#pragma once

#include <QString>

#include <optional>

namespace pelio {

struct Error {
    int code = -1;
    QString message;
};

// A value, or the reason why there is none.
template <class Value>
class Result {
public:
    Result(Value value) : m_value(std::move(value)) {}
    Result(Error error) : m_error(std::move(error)) {}

    explicit operator bool() const { return m_value.has_value(); }
    const Value& operator*() const { return *m_value; }
    Value& operator*() { return *m_value; }
    const Value* operator->() const { return &*m_value; }
    const Error& error() const { return m_error; }

private:
    std::optional<Value> m_value;
    Error m_error;
};

// Calls a completion that the caller was free to leave empty.
template <class Completion, class... Arguments>
void complete(const Completion& completion, Arguments&&... arguments) {
    if (completion)
        completion(std::forward<Arguments>(arguments)...);
}

} // namespace pelio
