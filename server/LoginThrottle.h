#pragma once

#include <QHash>
#include <QString>

namespace pelio::server {

// Slows down the guessing of passwords. Each account is watched separately from each address that tries it: a few
// wrong passwords are free, then the pair must wait before trying again, and each failure after a wait doubles the
// next one. Times are Unix seconds.
class LoginThrottle {
public:
    static constexpr int kFreeFailures = 5;
    static constexpr qint64 kFirstWaitSeconds = 60;
    static constexpr qint64 kLongestWaitSeconds = 60 * 60;

    // Whether the pair may try now. A refused try does not count as a failure.
    bool allows(const QString& account, const QString& peer, qint64 now) const;
    void noteFailure(const QString& account, const QString& peer, qint64 now);
    void noteSuccess(const QString& account, const QString& peer);

private:
    struct Failures {
        int count = 0;
        qint64 last = 0;
    };
    static QString keyOf(const QString& account, const QString& peer);
    static qint64 waitAfter(int failures);
    void forgetOldFailures(qint64 now);

    QHash<QString, Failures> m_failures;
};

} // namespace pelio::server
