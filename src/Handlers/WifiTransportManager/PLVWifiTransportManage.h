#pragma once

#include "Content/WeakRef.h"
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
    // Puts a received file on the shelf; false when it is no book.
    virtual bool uploadFinish(const QString& path) = 0;
};

// Runs a Wi-Fi import: the server, the sheet that follows it, and the way of each received file to the shelf.
class PLVWifiTransportManage : public QObject {
public:
    static PLVWifiTransportManage& shareInstance();

    void setDelegate(PLVWifiTransportManageDelegate* delegate) { m_delegate = delegate; }
    // Starts the server and slides the sheet up over `target`; while it is up, only restarts the server.
    void showWifiTransport(View* target);

private:
    PLVWifiTransportManage();
    ~PLVWifiTransportManage() override;

    void serverDidReport(const QString& url);
    void showSheet(const QString& url);
    void quit();

    void fileDidArrive(const QString& path);
    void import(const QString& path);
    void bookshelfOverMax();

    WeakRef<PLVWifiTransportManageDelegate> m_delegate;
    std::unique_ptr<QDTTool> m_tool;
    QPointer<View> m_targetView;
    QPointer<View> m_modalView;
    QPointer<PLVImportBooksForWifiView> m_transportView;
    Timer m_overMaxToastPause;
};

} // namespace pelio
