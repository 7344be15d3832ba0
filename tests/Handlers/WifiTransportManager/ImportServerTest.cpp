#include "CommonLibs/Settings/PLVAppSettings.h"
#include "Handlers/WifiTransportManager/ConnectionGuard.h"
#include "Handlers/WifiTransportManager/QDTTool.h"
#include "Platform/System/Reachability.h"
#include "support/TestSupport.h"

#include <QHostAddress>
#include <QTcpServer>

namespace pelio::test {
namespace {

struct Report {
    qint64 tag;
    QDTServerState state;
    QString host;
    bool operator==(const Report&) const = default;
};

struct Owner : QDTToolDelegate {
    QList<Report> reports;
    void toolType(qint64 toolTag, QDTServerState serverState, const QString& serverHost) override {
        reports.append({toolTag, serverState, serverHost});
    }
};

// Every start tells the owner, with the tool's tag, whether the server is on and where; an address that cannot be
// used has port 0, every start tries the first port again,, and the host "error" where the device has no address in the
// network.
TEST(ImportServer, TellsItsOwnerTheTagTheStateAndTheAddressOfEachStart) {
    const QString address =
        QHostAddress(static_cast<quint32>(0x7f410000 | QCoreApplication::applicationPid())).toString();
    PLVAppSettings::sharedInstance().setConfigValue("wifiImportInterface", address);
    Reachability::simulate(NetworkKind::WiFi);
    Owner owner;
    QDTTool tool(7, &owner);
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress(address), 16000));
    tool.start();
    EXPECT_EQ(tool.URL(), "http://" + address + ":17000");
    taken.close();
    tool.start();
    Reachability::simulate(NetworkKind::Mobile4G);
    tool.start();
    PLVAppSettings::sharedInstance().setConfigValue("wifiImportInterface", "no-such-interface");
    tool.start();
    tool.setDelegate(nullptr);
    tool.start();

    const QList<Report> expected{{7, QDTServerState::On, "http://" + address + ":17000"},
                                 {7, QDTServerState::On, "http://" + address + ":16000"},
                                 {7, QDTServerState::Off, "http://" + address + ":0"},
                                 {7, QDTServerState::Off, "http://error:0"}};
    ASSERT_EQ(owner.reports.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(owner.reports[i].tag, expected[i].tag) << i;
        EXPECT_EQ(owner.reports[i].state, expected[i].state) << i;
        EXPECT_EQ(owner.reports[i].host, expected[i].host) << i;
    }
}

// A request is let in by the shown address or by the name the server is advertised under, in any case, and from no
// page but one served under the same name.
TEST(ImportServer, AdmitsTheShownAddressAndTheAdvertisedNameOnly) {
    const ConnectionGuard guard({"192.168.1.5:16000", "Phone.local:16000"});
    struct Case {
        QByteArray host;
        QByteArray origin;
        bool admitted;
    };
    for (const Case& c :
         {Case{"192.168.1.5:16000", {}, true}, Case{"phone.local:16000", {}, true},
          Case{"PHONE.LOCAL:16000", "http://phone.local:16000", true},
          Case{"192.168.1.5:16000", "http://192.168.1.5:16000", true},
          Case{"phone.local:16000", "http://192.168.1.5:16000", false}, Case{"phone.local:17000", {}, false},
          Case{"phone:16000", {}, false}, Case{"books.example:16000", {}, false}, Case{{}, {}, false},
          Case{"phone.local:16000", "http://books.example", false}})
        EXPECT_EQ(guard.admits(c.host, c.origin), c.admitted) << c.host.constData() << " " << c.origin.constData();
}

} // namespace
} // namespace pelio::test
