#pragma once

#include <QPointer>

#include <functional>

namespace pelio {

// The completion in a form that is never empty and does nothing once its owner is gone. For work that must go on to
// its end whoever is still waiting.
template <class... Arguments>
std::function<void(Arguments...)> ownedBy(const QObject* owner, std::function<void(Arguments...)> completion) {
    return [owner = QPointer(owner), completion = std::move(completion)](Arguments... arguments) {
        if (owner && completion)
            completion(arguments...);
    };
}

} // namespace pelio
