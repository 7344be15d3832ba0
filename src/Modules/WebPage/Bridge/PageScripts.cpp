/*
 * Checks and quotes text from outside before it is placed in a script.
 */
#include "Modules/WebPage/Bridge/PageScripts.h"

#include "CommonLibs/Utilities/Json.h"

#include <QRegularExpression>

namespace pelio {

bool isPageFunctionName(const QString& text) {
    static const QRegularExpression dotted(
        QRegularExpression::anchoredPattern(R"([A-Za-z_$][\w$]*(\.[A-Za-z_$][\w$]*)*)"));
    return dotted.match(text).hasMatch();
}

QString scriptString(const QString& text) {
    // The JSON array ["hi"] loses its brackets and leaves "hi", already escaped.
    return toJsonText(QJsonArray{text}).sliced(1).chopped(1);
}

} // namespace pelio
