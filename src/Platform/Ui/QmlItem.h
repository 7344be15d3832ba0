#pragma once

#include <QByteArray>
#include <QVariantMap>

class QQmlEngine;
class QQuickItem;

namespace pelio {

// The app's one QML engine, started on first use.
QQmlEngine& qmlEngine();

// Makes an item from QML source text, which is compiled only the first time. The caller owns the item, and usually
// hands it to View::embedItem. Source that does not compile is logged and gives null.
//
//     embedItem(createQmlItem("import QtQuick\nTextInput { clip: true }"));
QQuickItem* createQmlItem(const QByteArray& source, const QVariantMap& initialProperties = {});

} // namespace pelio
