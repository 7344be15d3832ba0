#pragma once

#include <QString>

// For the scripts with which the app calls into a page. What a page has sent never becomes code.
namespace pelio {

// Whether the text is a dotted identifier such as "bookstore.onLogin".
bool isPageFunctionName(const QString& text);
// The text as a string literal, quotes included.
QString scriptString(const QString& text);

} // namespace pelio
