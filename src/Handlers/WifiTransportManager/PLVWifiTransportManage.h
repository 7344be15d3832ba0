#pragma once

#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "Content/WeakRef.h"
#include "Handlers/WifiTransportManager/TransportNotifications.h"
#include "Platform/System/Clock.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace pelio {

class PLVImportBooksForWifiView;
class QDTTool;
class View;

class PLVWifiTransportManageDelegate : public WeakTarget {
public:
    // The user has left the import.
    virtual void quitAction() = 0;
    // Puts a received file on the shelf.
    virtual AddBookResult uploadFinish(const QString& path) = 0;
};

// Runs a Wi-Fi import: the server, the sheet that follows it, and the way of each received file to the shelf.
class PLVWifiTransportManage : public QObject {
public:
    static PLVWifiTransportManage& shareInstance();
    // Removes what a killed app left of the files it was receiving. Before any import starts.
    static void sweepUploads();

    void setDelegate(PLVWifiTransportManageDelegate* delegate) { m_delegate = delegate; }
    // Starts the server and slides the sheet up over `target`; while it is up, only restarts the server.
    void showWifiTransport(View* target);

private:
    PLVWifiTransportManage();
    ~PLVWifiTransportManage() override;

    void serverDidReport(const QString& url);
    void showSheet(const QString& url);
    void quit();

    void fileDidArrive(const QString& path, const ImportAnswer& answer);
    void import(const QString& path, const ImportAnswer& answer);
    void bookshelfOverMax();

    WeakRef<PLVWifiTransportManageDelegate> m_delegate;
    std::unique_ptr<QDTTool> m_tool;
    QPointer<View> m_targetView;
    QPointer<View> m_modalView;
    QPointer<PLVImportBooksForWifiView> m_transportView;
    Timer m_overMaxToastPause;
};

} // namespace pelio
