#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

namespace pelio {

class AlertView;

// Brings the user to a newer version: by an offer when the store has one, or by force when the server demands it.
class PLVUpgrateManager : public QObject {
public:
    static PLVUpgrateManager& sharedInstance();

    void fetchAppStoreinfoWithCompletionBlock(std::function<void(bool)> completion);
    // Whether the running build is the store's newest and came out only hours ago.
    bool isJustReleased() const;

    // Offers the store's version, on Wi-Fi and three times at most.
    void appUpdate();
    // While the server's switch is on, shows an alert whose only way leads to the store.
    void doforceUpdateApp();

private:
    PLVUpgrateManager() = default;

    void offerAnswered(int button);
    void setOffersLeft(int count);

    QString m_vsMsg;
    QString m_vsUrl;
    QString m_updateVersion;
    QString m_releaseDate;
    QPointer<AlertView> m_forcedAlert;
};

} // namespace pelio
