#pragma once

#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "Content/WeakRef.h"
#include "Handlers/WifiTransportManager/QDTTool.h"
#include "Handlers/WifiTransportManager/TransportNotifications.h"
#include "Platform/System/Clock.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace pelio {

class PLVImportBooksForWifiView;
class View;

// The kinds of import; books over Wi-Fi is the only one.
enum class PLVWifiTransportManageType : qint64 {
    WifiBook = 0,
};

class PLVWifiTransportManageDelegate : public WeakTarget {
public:
    // The user has left the import of that kind.
    virtual void quitAction(PLVWifiTransportManageType type) = 0;
    // Puts a received file on the shelf.
    virtual AddBookResult uploadFinish(const QString& path) = 0;
};

// Runs a Wi-Fi import: the server, the sheet that follows it, and the way of each received file to the shelf.
class PLVWifiTransportManage : public QObject, public QDTToolDelegate {
public:
    static PLVWifiTransportManage& shareInstance();
    // Removes what a killed app left of the files it was receiving. Before any import starts.
    static void sweepUploads();

    void setDelegate(PLVWifiTransportManageDelegate* delegate) { m_delegate = delegate; }
    // Starts the server and slides the sheet up over `target`; while it is up, only restarts the server.
    void showWifiTransport(PLVWifiTransportManageType type, View* target);
    // Stops the server, slides the sheet away and tells the delegate. The sheet's way out.
    void quitAction(PLVWifiTransportManageType type);

private:
    PLVWifiTransportManage();
    ~PLVWifiTransportManage() override;

    void toolType(qint64 toolTag, QDTServerState serverState, const QString& serverHost) override;
    void showSheet(const QString& url);
    // A tap on the dimmed screen: the sheet decides, asking first while a file is coming in.
    void exitAction();

    // What the upload connections tell.
    void newTransportBook();
    void transportBookProgressChanged(const TransportProgress& report);
    void transportBookInterruption();
    void bookshelfOverMax();

    void fileDidArrive(const QString& path, const ImportAnswer& answer);
    void import(const QString& path, const ImportAnswer& answer);

    WeakRef<PLVWifiTransportManageDelegate> m_delegate;
    std::unique_ptr<QDTTool> m_tool;
    QPointer<View> m_targetView;
    QPointer<View> m_modalView;
    QPointer<PLVImportBooksForWifiView> m_transportView;
    Timer m_overMaxToastPause;
};

} // namespace pelio
