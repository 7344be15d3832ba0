#pragma once

#include <functional>
#include <type_traits>

class QObject;

namespace pelio {

namespace detail {
void addObserver(const char* name, const QObject* owner, std::function<void(const void*)> handler);
void removeObservers(const char* name, const QObject* owner);
void notifyObservers(const char* name, const void* payload);
} // namespace detail

// A named broadcast on the main thread, delivered at once, in the order the observers were added:
//
//     inline constexpr Notification<QString> kBookDeleted{"Notification_BookDeleted"};
//     kBookDeleted.observe(this, [this](const QString& bookId) { ... });
//     kBookDeleted.post(bookId);
//
// An observer ends with its owner, and may leave out the payload. Several values travel as one struct.
template <class Payload = void>
struct Notification {
    const char* name;

    template <class Handler>
    void observe(const QObject* owner, Handler handler) const {
        detail::addObserver(name, owner, [handler = std::move(handler)]([[maybe_unused]] const void* payload) mutable {
            if constexpr (std::is_invocable_v<Handler&>)
                handler();
            else
                handler(*static_cast<const Payload*>(payload));
        });
    }

    void stopObserving(const QObject* owner) const { detail::removeObservers(name, owner); }

    void post() const requires std::is_void_v<Payload> { detail::notifyObservers(name, nullptr); }

    void post(const std::conditional_t<std::is_void_v<Payload>, int, Payload>& payload) const
        requires(!std::is_void_v<Payload>) {
        detail::notifyObservers(name, &payload);
    }
};

} // namespace pelio
