/*
 * Keeps the observers of each notification in one map, keyed by the text of its name, and calls
 * them in the order they were added. Two notifications with equal names therefore share observers
 * and must share a payload type, as handlers get an untyped pointer.
 */
#include "Platform/System/Notification.h"

#include "Platform/System/Queues.h"

#include <map>
#include <string>
#include <vector>

namespace pelio::detail {
namespace {

struct Observer {
    QPointer<const QObject> owner;
    std::function<void(const void*)> handler;
};

using Observers = std::vector<std::shared_ptr<Observer>>;

Observers& livingObservers(const char* name) {
    Q_ASSERT(isMainThread());
    static auto* byName = new std::map<std::string, Observers>;
    Observers& observers = (*byName)[name];
    std::erase_if(observers, [](const auto& observer) { return !observer->owner; });
    return observers;
}

} // namespace

void addObserver(const char* name, const QObject* owner, std::function<void(const void*)> handler) {
    livingObservers(name).push_back(std::make_shared<Observer>(Observer{owner, std::move(handler)}));
}

void removeObservers(const char* name, const QObject* owner) {
    // Clears the owner instead of erasing the entry. A post under way walks a copy of the list
    // that shares these entries, and so skips them too.
    for (const auto& observer : livingObservers(name)) {
        if (observer->owner == owner)
            observer->owner = nullptr;
    }
}

void notifyObservers(const char* name, const void* payload) {
    // A copy, because a handler may add or end observers.
    const Observers observers = livingObservers(name);
    for (const auto& observer : observers) {
        if (observer->owner)
            observer->handler(payload);
    }
}

} // namespace pelio::detail
