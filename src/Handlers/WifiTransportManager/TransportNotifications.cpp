/*
 * Lets all copies of an answer share one receiver, which gets at most one final outcome, whichever
 * thread gives it.
 */
#include "Handlers/WifiTransportManager/TransportNotifications.h"

#include <mutex>
#include <utility>

namespace pelio {

struct ImportAnswer::Receiver {
    std::mutex mutex;
    std::function<void(ImportOutcome)> receive;

    void give(ImportOutcome outcome) {
        std::function<void(ImportOutcome)> once;
        {
            const std::lock_guard lock(mutex);
            // Asking leaves the receiver in place; any other outcome takes it out, so a later one
            // finds nothing to call.
            once = outcome == ImportOutcome::Asking ? receive : std::exchange(receive, nullptr);
        }
        if (once)
            once(outcome);
    }

    ~Receiver() { give(ImportOutcome::NotTaken); }
};

ImportAnswer::ImportAnswer(std::function<void(ImportOutcome)> receiver) : m_receiver(std::make_shared<Receiver>()) {
    m_receiver->receive = std::move(receiver);
}

void ImportAnswer::operator()(ImportOutcome outcome) const {
    if (m_receiver)
        m_receiver->give(outcome);
}

} // namespace pelio
