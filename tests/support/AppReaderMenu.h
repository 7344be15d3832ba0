#pragma once

#include "support/AppReader.h"

// Works the reader's menu as a person does.
namespace pelio::test::reading {

// A tap that neither turns the page nor lands on a panel: it opens the menu, or closes what is open.
void tapPage();
// Opens the menu and taps one of its buttons, such as "menu.setting".
void openPanel(const QString& button);
// Waits until the catalogue panel takes taps, which it does later than the others.
void openCatalog();

// Empty when no such button is shown.
QString buttonTitle(const QString& name, View* within = nullptr);

} // namespace pelio::test::reading
