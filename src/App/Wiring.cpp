#include "App/Wiring.h"

#include "App/Commands/PLVCommandManager.h"
#include "App/Root/PLVRootViewController.h"
#include "App/Shared/Toast/PLVToastManager.h"
#include "CommonLibs/Utilities/Notifier.h"
#include "Content/ContentWiring.h"
#include "Handlers/BookMark/PLVBookMarkSyncManager.h"
#include "Handlers/OperationManager/OperationNoticeLink.h"
#include "Reader/Catalog/PLVCatalogViewController.h"
#include "Reader/Engine/EngineBookInspector.h"

namespace pelio {
namespace {

class ToastNotifier : public Notifier {
    void showToast(const QString& text, Mark mark) override {
        PLVToastManager::showNoticeToastWithMsg(text, static_cast<PLVToastMark>(mark));
    }
};

// For implementations that have no other owner.
template <class Interface, class Implementation>
void connectNew() {
    connectPort<Interface>(new Implementation);
}

} // namespace

void connectPorts() {
    connectNew<Notifier, ToastNotifier>();
    connectNew<BookFileInspector, EngineBookInspector>();
    connectContent();
    connectNew<CatalogScreens, CatalogPages>();
    connectPort<ShelfSynchronizer>(&PLVBookMarkSyncManager::sharedInstance());

    connectPort<Navigator>(&PLVRootViewController::sharedInstance());
    connectPort<AppLinkRouter>(&PLVCommandManager::sharedInstance());
    connectPort<OperationNoticePopUp>(&OperationNoticeLink::sharedInstance());
}

} // namespace pelio
