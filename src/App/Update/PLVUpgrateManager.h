#pragma once

#include "Handlers/OperationManager/PopUpChain.h"

#include <QPointer>

#include <functional>

namespace pelio {

class AlertView;

// Brings the user to a newer version: by an offer when the store has one, or by force when the server demands it.
// It is a link of the start-up pop-ups in name only: its offer waits for the reader to be left, so a turn of the chain
// that reaches it does nothing.
class PLVUpgrateManager : public PopUpBaseController {
public:
    static PLVUpgrateManager& sharedInstance();

    void notifyCheckModelBegin(bool ready = true) override;
    void compltedChecked() {}

    void fetchAppStoreinfoWithCompletionBlock(std::function<void(bool)> completion);
    // Whether the running build is the store's newest and came out only hours ago.
    bool isJustReleased() const;

    // The store's newest version, as its lookup told it; empty until a lookup succeeds.
    QString vsMsg() const { return m_vsMsg; }
    void setVsMsg(const QString& text) { m_vsMsg = text; }
    QString vsUrl() const { return m_vsUrl; }
    void setVsUrl(const QString& url) { m_vsUrl = url; }
    QString updateVersion() const { return m_updateVersion; }
    void setUpdateVersion(const QString& version) { m_updateVersion = version; }
    QString releaseDate() const { return m_releaseDate; }
    void setReleaseDate(const QString& date) { m_releaseDate = date; }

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
