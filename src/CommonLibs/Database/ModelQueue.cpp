/*
 * Keeps one queue for the process, made at first use and never destroyed.
 */
#include "CommonLibs/Database/ModelQueue.h"

namespace pelio {

Queue& modelQueue() {
    static Queue* const queue = new Queue(1);
    return *queue;
}

void dispatchOnModelQueue(std::function<void()> work) {
    modelQueue().run(std::move(work));
}

} // namespace pelio
