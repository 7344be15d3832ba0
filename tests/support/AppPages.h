#pragma once

#include "Platform/Web/WebView.h"
#include "support/AppHarness.h"

// Works the web page that is frontmost on the screen. Elements are named by CSS selectors.
//
//     ASSERT_TRUE(page::waitFor("#all-100"));
//     page::tap("#all-100");
namespace pelio::page {

WebView* current(); // null when no page shows

// The script's value; invalid when there is no page.
QVariant evaluate(const QString& script);
// Until the page has loaded and the script's value is true.
[[nodiscard]] bool waitUntil(const QString& script);
[[nodiscard]] bool waitFor(const QString& selector);
// Scrolls the element into sight and taps it through the window, until the page has had the click.
bool tap(const QString& selector);
// Calls a method of the bridge from the page, with the object as JSON text.
QVariant call(const QString& method, const QJsonObject& argument = {});
// Waits for the engine, which paints in real time, and saves a screenshot.
QImage screenshot(const QString& name);

} // namespace pelio::page
