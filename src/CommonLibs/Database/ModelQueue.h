#pragma once

#include "Platform/System/Queues.h"

namespace pelio {

// The serial queue for parsing, loading and storing models. Jobs get values, never a shared model, and nobody waits
// for them; use modelQueue().run(work, owner, done) to get a result back.
Queue& modelQueue();

void dispatchOnModelQueue(std::function<void()> work);

} // namespace pelio
