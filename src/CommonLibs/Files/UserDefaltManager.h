#pragma once

#include <QString>

namespace pelio {

// Per-user values kept in the user defaults.
class UserDefaltManager {
public:
    static UserDefaltManager& sharedInstance();

    // The number of bean coupons that the user has already been shown.
    void setBeanCount(const QString& userId, qint64 count);
    qint64 getBeanCount(const QString& userId) const;
};

} // namespace pelio
