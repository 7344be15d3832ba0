#pragma once

#include "Platform/System/Files.h"

#include <QVariant>

// XML property lists as QVariantMap, QVariantList, QString, integers, double, bool, QDateTime and QByteArray.
namespace pelio::PropertyList {

// Invalid when the data is no property list. The binary form is read too; a keyed archive's references come out as
// {"CF$UID": index}, as its XML text writes them.
QVariant parse(const QByteArray& data);
// Nothing when the value holds a null or a type that property lists lack.
std::optional<QByteArray> serialize(const QVariant& value);

// Invalid when the file is missing or damaged.
QVariant read(const QString& path);
// For files the app writes itself: a damaged one is also set aside, so that the next write does not destroy it.
QVariant readOrSetAside(const QString& path);
// Atomic. A value that cannot be serialized fails before the file is touched.
bool write(const QString& path, const QVariant& value, FileAccess access = FileAccess::Default);

} // namespace pelio::PropertyList
