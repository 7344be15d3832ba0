/*
 * Opens the reader's menu and panels by taps, stepping the clock after each.
 */
#include "support/AppReaderMenu.h"

#include "Platform/Ui/Button.h"

namespace pelio::test::reading {

void tapPage() {
    ui::tapAt({screenWidth() / 2, 80});
    step(1s);
}

void openPanel(const QString& button) {
    tapPage();
    ui::tap(button);
    step(600ms);
}

void openCatalog() {
    openPanel("menu.catalog");
    // With openPanel's 600 ms this makes a full second.
    step(400ms);
}

QString buttonTitle(const QString& name, View* within) {
    const auto* button = ui::find<Button>(name, within);
    return button ? button->currentTitle() : QString();
}

} // namespace pelio::test::reading
