/*
 * Reads JSON values leniently, for servers that vary the type of a member, and tests shapes
 * strictly where that is wanted. The readers look at the value's kind first, since Qt's own
 * conversions do not cross from text or Boolean to number. Unreadable values end in a fallback, an
 * empty text or NaN, never in an exception.
 */
#include "CommonLibs/Utilities/Json.h"

#include "CommonLibs/Utilities/Text.h"

#include <QJsonDocument>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pelio {

namespace {

/// Just below 2^63, so that the conversion to an integer is always defined.
constexpr double kLargestInteger = 9.2e18;

bool isKind(const QJsonValue& value, JsonKind kind) {
    switch (kind) {
    case JsonKind::Text:
        return value.isString();
    case JsonKind::Number:
        return value.isDouble() || value.isBool();
    case JsonKind::Array:
        return value.isArray();
    case JsonKind::Object:
        return value.isObject();
    }
    return false;
}

} // namespace

std::optional<QJsonObject> parseJsonObject(const QByteArray& utf8) {
    const QJsonDocument document = QJsonDocument::fromJson(utf8);
    // Bytes that do not parse give a null document, which fails this test as well.
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<QJsonArray> parseJsonArray(const QByteArray& utf8) {
    const QJsonDocument document = QJsonDocument::fromJson(utf8);
    if (!document.isArray())
        return std::nullopt;
    return document.array();
}

QString toJsonText(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString toJsonText(const QJsonArray& array) {
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QString jsonText(const QJsonValue& value) {
    if (value.isBool())
        return QString::number(value.toBool() ? 1 : 0);
    if (!value.isDouble())
        return value.toString();

    const double number = value.toDouble();
    // Whole numbers are printed as integers, because the 'g' format below may choose an exponent,
    // as for 1000000.
    if (number == std::trunc(number) && std::abs(number) < kLargestInteger)
        return QString::number(value.toInteger());
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

qint64 jsonInteger(const QJsonValue& value, qint64 fallback) {
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    if (value.isString())
        return integerValue(value.toString(), fallback);
    if (!value.isDouble())
        return fallback;
    // toInteger() returns its argument only when the number is not a whole one that fits: 12.9
    // gives 12, -12.9 gives -12, and 1e30 is held at the limit.
    return value.toInteger(static_cast<qint64>(std::clamp(value.toDouble(), -kLargestInteger, kLargestInteger)));
}

double jsonReal(const QJsonValue& value, double fallback) {
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    if (!value.isString())
        return value.toDouble(fallback);

    bool isNumber = false;
    const double number = value.toString().toDouble(&isNumber);
    // The whole text must be a number, so "12abc" gives the fallback; "inf" and "nan" do convert
    // and are turned away here.
    return isNumber && std::isfinite(number) ? number : fallback;
}

double jsonFigure(const QJsonValue& value) {
    // A missing figure is 0, but "abc" is NaN, which isPossibleAmount() then refuses.
    return value.isUndefined() || value.isNull() ? 0 : jsonReal(value, std::numeric_limits<double>::quiet_NaN());
}

bool isPossibleAmount(double amount) {
    return std::isfinite(amount) && amount >= 0;
}

bool jsonBool(const QJsonValue& value, bool fallback) {
    if (value.isDouble())
        return value.toDouble() != 0;
    if (!value.isString())
        return value.toBool(fallback);

    // " Yes " and "2" are true, "no" and "0" are false. A text is never answered with the
    // fallback.
    const QString text = value.toString().trimmed().toLower();
    return text.startsWith(u't') || text.startsWith(u'y') || integerValue(text) != 0;
}

bool hasJsonShape(const QJsonObject& object, std::initializer_list<JsonMember> members) {
    // The span only points at the list's elements, which live until this call has ended.
    return hasJsonShape(object, std::span<const JsonMember>(members.begin(), members.size()));
}

bool hasJsonShape(const QJsonObject& object, std::span<const JsonMember> members) {
    // A missing key gives an undefined value, which matches no kind. An empty list of members is
    // met by any object.
    return std::ranges::all_of(members, [&](const JsonMember& member) {
        return isKind(object.value(QLatin1String(member.key)), member.kind);
    });
}

} // namespace pelio
