#pragma once

#include "Handlers/WifiTransportManager/PLVWifiTransportManage.h"
#include "Modules/BookShelfClasses/BookShelfViews/PLVBookShelfMenuPopView.h"
#include "Modules/BookShelfClasses/ShelfState.h"
#include "Platform/System/Clock.h"

namespace pelio {

class ShelfView;

// The ways from the shelf to more books: the menu with its Wi-Fi import, the add cell and the empty shelf's button.
class ShelfShortcuts : public QObject, public PLVWifiTransportManageDelegate {
    Q_OBJECT

public:
    ShelfShortcuts(ShelfState& state, ShelfView& view, QObject* parent);

signals:
    void bookImported();

private:
    void showMenu();
    void runMenuItem(PLVBookShelfMenuPopView::Item item);
    void menuClosed();

    void showWifiImport();
    void quitAction(PLVWifiTransportManageType type) override;
    AddBookResult uploadFinish(const QString& path) override;

    // False while something else is under way; otherwise taps are ignored from now until `duration` is over.
    bool blockTapsFor(Duration duration);
    void gotoBookStoreAfter(Duration delay);

    ShelfState& m_state;
    ShelfView& m_view;
    bool m_importShown = false;
};

} // namespace pelio
