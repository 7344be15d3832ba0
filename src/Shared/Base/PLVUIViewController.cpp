/*
 * Holds the last alert and the last sheet through guarded pointers, so a dialog that has been
 * deleted in the meantime reads as null and closing it does nothing.
 */
#include "Shared/Base/PLVUIViewController.h"

#include "Platform/Ui/Dialog.h"
#include "Platform/Ui/NavigationController.h"

#include <utility>

namespace pelio {

void PLVUIViewController::loadView() {
    auto* view = new PLVUIView(screenBounds());
    view->setBackgroundColor(Qt::white);
    setView(view);
}

void PLVUIViewController::back(bool animated) {
    NavigationController* navigation = navigationController();
    // With nothing to pop no screen would be shown, and the swipe would stay off.
    if (!navigation || navigation->viewControllers().size() < 2)
        return;
    navigation->backSwipeGesture()->setEnabled(false);
    navigation->popViewController(animated);
}

void PLVUIViewController::showAlertView(Dialog* alert) {
    m_alertView = alert;
    alert->show();
}

void PLVUIViewController::dismissAlertView() {
    // The pointer is emptied before the dismissal, so a second call, or one made while the dialog
    // closes, finds null and does nothing.
    if (auto* alert = qobject_cast<Dialog*>(std::exchange(m_alertView, nullptr)))
        alert->dismiss(0, false);
}

void PLVUIViewController::showActionSheet(Dialog* sheet) {
    m_actionSheet = sheet;
    sheet->show();
}

void PLVUIViewController::dismissActionSheet(bool animated) {
    // The index is that of the last button: 2 with three titles, -1 with none.
    if (auto* sheet = qobject_cast<Dialog*>(std::exchange(m_actionSheet, nullptr)))
        sheet->dismiss(static_cast<int>(sheet->buttonTitles().size()) - 1, animated);
}

QImage PLVUIViewController::screenShot() {
    const double top = Screen::sharedInstance().isStatusBarHidden() ? 0 : kStatusBarHeight;
    return view()->snapshot({QPointF(0, top), view()->size()});
}

} // namespace pelio
