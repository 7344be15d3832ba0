#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <initializer_list>
#include <optional>
#include <span>

namespace pelio {

// The object that the bytes spell; nothing for bad JSON or for any other kind of value.
std::optional<QJsonObject> parseJsonObject(const QByteArray& utf8);
std::optional<QJsonArray> parseJsonArray(const QByteArray& utf8);

// JSON text without white space.
QString toJsonText(const QJsonObject& object);
QString toJsonText(const QJsonArray& array);

// The servers send the same value as 200, "200" or true depending on the endpoint. These readers take any of them.

// A text as it is, a number in decimal, a Boolean as "1" or "0"; empty for anything else.
QString jsonText(const QJsonValue& value);
// A number without its fraction, the leading integer of a text, a Boolean as 1 or 0; else the fallback.
qint64 jsonInteger(const QJsonValue& value, qint64 fallback = 0);
// A number, a text that is a number, a Boolean as 1 or 0; else the fallback.
double jsonReal(const QJsonValue& value, double fallback = 0);
// A figure that a reply may leave out, which is then 0, but that is no number (NaN) when given as anything else.
double jsonFigure(const QJsonValue& value);
// A price, a balance or a count that a sound reply can carry: a number, not below zero. Anything else comes from a
// broken reply.
bool isPossibleAmount(double amount);
// A Boolean, a number other than 0, a text such as "1", "true" or "YES"; the fallback for a missing value or null.
bool jsonBool(const QJsonValue& value, bool fallback = false);

// What a strict reader demands of a member. Numbers and Booleans count as one kind.
enum class JsonKind { Text, Number, Array, Object };

struct JsonMember {
    const char* key;
    JsonKind kind;
};

// Whether every listed member is present with its kind. Other members are allowed.
bool hasJsonShape(const QJsonObject& object, std::initializer_list<JsonMember> members);
bool hasJsonShape(const QJsonObject& object, std::span<const JsonMember> members);

} // namespace pelio
