#pragma once

#include "Platform/System/Clock.h"

#include <QObject>

namespace pelio {

class PLVUserManager;

// Makes the directories, the shelf, the reading records and the partner session follow the current user.
class UserDataFollower : public QObject {
public:
    // Lives as long as the manager.
    explicit UserDataFollower(PLVUserManager& manager);

private:
    void responseUserDidChanged();
    void responseWillEnterForeground();
    void reloadUserData();
    void renewPartnerSession();

    PLVUserManager& m_manager;
    Timer m_reload;
};

} // namespace pelio
