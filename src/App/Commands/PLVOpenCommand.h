#pragma once

#include "Shared/AppLinks.h"

#include <QMap>

#include <optional>

namespace pelio {

// An app link, taken apart: scheme://host?module=...&action=...&params=...&minver=...
struct PLVOpenCommand {
    enum class Type { Unknown = 0, Own = 1, Sibling = 2 };

    // Nothing for a link without a scheme, a known host or a query. The text is read as it stands, because QUrl would
    // change its case and repair its escapes.
    static std::optional<PLVOpenCommand> parseAppCommandURL(const QString& url, PLVCommandSource source);
    // A value that does not decode is dropped with its key.
    static QMap<QString, QString> parseQuery(const QString& query);

    // Whether the command comes from outside the screens that the user is working in.
    bool isJump() const;
    // One text argument; empty when it is missing or of another kind.
    QString option(const QString& key) const;

    // The parser leaves adjustAppStatus, sourceApplication and extDict as they are; a caller that knows more fills
    // them.
    bool adjustAppStatus = false;
    bool callFromOutter = false;
    Type commandType = Type::Unknown;
    QString sourceApplication;
    QString commandURL;
    QString module;
    QString action;
    QJsonObject extDict;
    std::optional<QJsonObject> optionsDict;
    QString minVersion;
    PLVCommandSource commandSource = PLVCommandSource::None;
};

} // namespace pelio
