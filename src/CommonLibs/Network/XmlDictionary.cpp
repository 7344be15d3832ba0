#include "CommonLibs/Network/XmlDictionary.h"

#include <QJsonArray>
#include <QXmlStreamReader>

namespace pelio {

namespace {

constexpr int kMaxDepth = 64;
constexpr const char* kTextKey = "__text";

// An element with nothing but text is that text; one with nothing at all is dropped.
void addChild(QMap<QString, QJsonArray>& children, const QString& name, const QJsonObject& child) {
    if (child.size() == 1 && child.contains(kTextKey))
        children[name].append(child.value(kTextKey));
    else if (!child.isEmpty())
        children[name].append(child);
}

// Reads from the element's start tag, where the reader stands, to its end tag.
QJsonObject readElement(QXmlStreamReader& reader, int depth) {
    if (depth > kMaxDepth)
        reader.raiseError("nested too deeply");

    QJsonObject element;
    for (const QXmlStreamAttribute& attribute : reader.attributes())
        element.insert(u'_' + attribute.qualifiedName().toString(), attribute.value().toString());

    QString text;
    QMap<QString, QJsonArray> children;
    while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::EndElement) {
        if (reader.isCharacters()) {
            text += reader.text();
        } else if (reader.isStartElement()) {
            const QString name = reader.qualifiedName().toString();
            addChild(children, name, readElement(reader, depth + 1));
        }
    }

    for (const auto& [name, values] : children.asKeyValueRange())
        element.insert(name, values.size() == 1 ? values.at(0) : QJsonValue(values));
    if (text = text.trimmed(); !text.isEmpty())
        element.insert(kTextKey, text);
    return element;
}

std::optional<QJsonObject> readDocument(QXmlStreamReader& reader) {
    std::optional<QJsonObject> root;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isDTD() && !reader.entityDeclarations().isEmpty())
            return std::nullopt;
        if (reader.isStartElement())
            root = readElement(reader, 1);
    }
    return reader.hasError() ? std::nullopt : root;
}

} // namespace

std::optional<QJsonObject> dictionaryFromXml(const QString& xml) {
    // Servers like to put a blank line in front of the declaration, which XML forbids.
    QXmlStreamReader reader(xml.trimmed());
    return readDocument(reader);
}

std::optional<QJsonObject> dictionaryFromXml(const QByteArray& xml) {
    QXmlStreamReader reader(xml);
    return readDocument(reader);
}

} // namespace pelio
