#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

namespace pelio {

// A completion that can always be called: it does nothing when it was left empty or when its owner has gone.
// Without an owner it always runs.
template <class... Arguments>
std::function<void(Arguments...)> ownedBy(const QObject* owner, std::function<void(Arguments...)> completion) {
    return [hasOwner = owner != nullptr, alive = QPointer<const QObject>(owner),
            completion = std::move(completion)](Arguments... arguments) {
        if (completion && (!hasOwner || alive))
            completion(arguments...);
    };
}

} // namespace pelio
