/*
 * Splits an app link into a PLVOpenCommand: scheme, host and query, with a JSON object inside the
 * params value. A link of the wrong shape gives nothing, while an unfamiliar scheme still gives a
 * command, of type Unknown, which PLVCommandManager turns down.
 */
#include "App/Commands/PLVOpenCommand.h"

#include "CommonLibs/Utilities/Json.h"

#include <QRegularExpression>

namespace pelio {
namespace {

std::optional<QString> unescaped(QString value) {
    // A percent sign without two hex digits after it, as in "100%", rejects the whole value, and
    // parseQuery then leaves that key out.
    static const QRegularExpression brokenEscape("%(?![0-9A-Fa-f]{2})");
    if (value.contains(brokenEscape))
        return std::nullopt;
    // Plus signs become spaces before the escapes are decoded, so an escaped plus survives:
    // "a+b%2Bc" gives "a b+c".
    const QByteArray bytes = QByteArray::fromPercentEncoding(value.replace('+', ' ').toUtf8());
    return bytes.isValidUtf8() ? std::optional(QString::fromUtf8(bytes)) : std::nullopt;
}

} // namespace

std::optional<PLVOpenCommand> PLVOpenCommand::parseAppCommandURL(const QString& url, PLVCommandSource source) {
    static const QRegularExpression form(R"(^(?<scheme>[^:/?#]+)://(?<host>[^/?#]*)[^?#]*\?(?<query>[^#]*))");
    const QRegularExpressionMatch parts = form.match(url);
    const QString scheme = parts.captured("scheme").trimmed();
    const QString host = parts.captured("host").trimmed();
    const QString query = parts.captured("query").trimmed();
    if (scheme.isEmpty() || (host != "internal" && host != "external") || query.isEmpty())
        return std::nullopt;

    const QMap<QString, QString> values = parseQuery(query);
    // The map is const, so an absent key reads as an empty string and adds nothing; handleCommand
    // is where an empty module or action is refused.
    return PLVOpenCommand{.callFromOutter = host == "external",
                          .commandType = scheme == kAppLinkScheme       ? Type::Own
                                         : scheme == kSiblingLinkScheme ? Type::Sibling
                                                                        : Type::Unknown,
                          .commandURL = url,
                          .module = values["module"],
                          .action = values["action"],
                          .optionsDict = parseJsonObject(values["params"].toUtf8()),
                          .minVersion = values["minver"],
                          .commandSource = source};
}

QMap<QString, QString> PLVOpenCommand::parseQuery(const QString& query) {
    QMap<QString, QString> values;
    for (const QString& pair : query.split('&')) {
        // Splitting comes before decoding, so an escaped & or = stays inside its value. Later
        // equals signs are kept as well: "a=b=c" gives a the value "b=c". For a repeated key the
        // last readable value wins.
        if (const auto value = unescaped(pair.section('=', 1)))
            values.insert(pair.section('=', 0, 0).trimmed(), value->trimmed());
    }
    return values;
}

bool PLVOpenCommand::isJump() const {
    return commandSource != PLVCommandSource::None && commandSource != PLVCommandSource::InsideApp;
}

QString PLVOpenCommand::option(const QString& key) const {
    // Absent params and an absent key look the same to the caller: an empty string.
    return optionsDict ? optionsDict->value(key).toString() : QString();
}

} // namespace pelio
