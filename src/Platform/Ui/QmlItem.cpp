/*
 * Compiles QML source text into items on one shared engine, keeping a component for each distinct
 * source so that later calls only create from it.
 */
#include "Platform/Ui/QmlItem.h"

#include "Platform/System/Log.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

namespace pelio {

QQmlEngine& qmlEngine() {
    static auto* engine = new QQmlEngine;
    return *engine;
}

QQuickItem* createQmlItem(const QByteArray& source, const QVariantMap& initialProperties) {
    static QHash<QByteArray, QQmlComponent*> components;
    QQmlComponent*& known = components[source];
    // A source that failed to compile stays in the table too, so asking again logs its error
    // without compiling again.
    if (!known) {
        known = new QQmlComponent(&qmlEngine(), &qmlEngine());
        known->setData(source, QUrl());
    }

    QQmlComponent* component = known;
    QObject* object = component->isReady() ? component->createWithInitialProperties(initialProperties) : nullptr;
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item) {
        Log::error("qml", component->errorString());
        delete object;
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    return item;
}

} // namespace pelio
