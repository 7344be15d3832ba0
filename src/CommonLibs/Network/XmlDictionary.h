#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace pelio {

// Reads the content of an XML document's root element, whatever its name, as a dictionary:
//
//     <r><info state="200"/><name> Ann </name><tag>a</tag><tag>b</tag><none/></r>
//     {"info": {"_state": "200"}, "name": "Ann", "tag": ["a", "b"]}
//
// Text beside attributes or children goes under "__text". Nothing for a document that is malformed, nested without
// reason, or declares entities.
std::optional<QJsonObject> dictionaryFromXml(const QString& xml);
// For files, which name their own encoding.
std::optional<QJsonObject> dictionaryFromXml(const QByteArray& xml);

} // namespace pelio
