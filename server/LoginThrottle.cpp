#include "server/LoginThrottle.h"

#include <algorithm>

namespace pelio::server {

namespace {

// Beyond this many watched pairs some are dropped, so that guessing many names costs no memory.
constexpr qsizetype kWatchedPairs = 10'000;

} // namespace

QString LoginThrottle::keyOf(const QString& account, const QString& peer) {
    return account.trimmed().toLower() + u'\n' + peer;
}

qint64 LoginThrottle::waitAfter(int failures) {
    if (failures < kFreeFailures)
        return 0;
    const int doublings = std::min(failures - kFreeFailures, 16);
    return std::min(kFirstWaitSeconds << doublings, kLongestWaitSeconds);
}

bool LoginThrottle::allows(const QString& account, const QString& peer, qint64 now) const {
    const auto found = m_failures.constFind(keyOf(account, peer));
    return found == m_failures.cend() || now - found->last >= waitAfter(found->count);
}

void LoginThrottle::noteFailure(const QString& account, const QString& peer, qint64 now) {
    if (m_failures.size() >= kWatchedPairs)
        forgetOldFailures(now);

    Failures& failures = m_failures[keyOf(account, peer)];
    // A pair that has kept quiet for the longest wait starts afresh.
    if (now - failures.last >= kLongestWaitSeconds)
        failures.count = 0;
    ++failures.count;
    failures.last = now;
}

void LoginThrottle::noteSuccess(const QString& account, const QString& peer) {
    m_failures.remove(keyOf(account, peer));
}

void LoginThrottle::forgetOldFailures(qint64 now) {
    // First what has gone quiet, then what holds nobody back at this moment, so that a flood of names cannot push out
    // the pairs that must wait.
    m_failures.removeIf([now](const auto& entry) { return now - entry.value().last >= kLongestWaitSeconds; });
    if (m_failures.size() >= kWatchedPairs)
        m_failures.removeIf(
            [now](const auto& entry) { return now - entry.value().last >= waitAfter(entry.value().count); });
}

} // namespace pelio::server
