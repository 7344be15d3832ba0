/*
 * Posts kBackgroundFetch from a repeating timer, kept in a static beyond the call, with a
 * completion that ignores its result.
 */
#include "Platform/System/SystemEvents.h"

#include "Platform/System/LifeCycle.h"

namespace pelio::SystemEvents {

void setBackgroundFetchInterval(Duration interval) {
    static Timer fetches;
    fetches = every(interval, processOwner(), [] {
        if (LifeCycle::state() == LifeCycle::State::Background)
            kBackgroundFetch.post([](FetchResult) {});
    });
}

} // namespace pelio::SystemEvents
