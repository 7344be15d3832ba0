/*
 * Converts between property lists and QVariant trees, with libplist's nodes as the step between.
 * parse() lets the library build a node tree and fromNode() copies it into values; serialize()
 * goes the other way through toNode() and writes XML. An invalid QVariant stands for data that
 * could not be read, and a null node for a value that cannot be written. The file functions at the
 * end add reading, setting aside and atomic writing to these two.
 */
#include "Platform/System/PropertyList.h"

#include <QDateTime>

#include <plist/plist.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>

namespace pelio::PropertyList {
namespace {

using Node = std::unique_ptr<void, decltype(&plist_free)>;
using Text = std::unique_ptr<char, decltype(&std::free)>;

// Property lists count their dates from the start of 2001.
constexpr qint64 kEpochSeconds = 978307200;

QVariant fromNode(plist_t node);

QVariantMap dictionaryFromNode(plist_t node) {
    QVariantMap map;
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(node, &iterator);
    while (true) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node, iterator, &key, &value);
        // The library allocates a key for each entry, and this frees it at the end of every round.
        // The iterator is a single allocation, freed after the loop.
        const Text ownedKey(key, std::free);
        if (!value)
            break;
        map.insert(QString::fromUtf8(key), fromNode(value));
    }
    std::free(iterator);
    return map;
}

QVariant fromNode(plist_t node) {
    uint64_t number = 0;
    switch (plist_get_node_type(node)) {
    case PLIST_DICT:
        return dictionaryFromNode(node);
    case PLIST_ARRAY: {
        QVariantList list;
        // Items still belong to the array, so nothing is freed here; the whole tree goes when
        // parse() lets go of the root.
        for (uint32_t index = 0; index < plist_array_get_size(node); ++index)
            list.append(fromNode(plist_array_get_item(node, index)));
        return list;
    }
    case PLIST_STRING:
        return QString::fromUtf8(plist_get_string_ptr(node, &number));
    case PLIST_DATA: {
        // The pointer leads into the node, so the bytes are copied; the value outlives the tree.
        const char* bytes = plist_get_data_ptr(node, &number);
        return QByteArray(bytes, static_cast<qsizetype>(number));
    }
    case PLIST_BOOLEAN:
        return plist_bool_val_is_true(node) != 0;
    case PLIST_UINT:
        plist_get_uint_val(node, &number);
        return static_cast<qint64>(number);
    case PLIST_REAL: {
        double real = 0;
        plist_get_real_val(node, &real);
        return real;
    }
    case PLIST_UID:
        // A keyed archive's reference, in the form its XML text gives it.
        plist_get_uid_val(node, &number);
        return QVariantMap{{"CF$UID", static_cast<qint64>(number)}};
    case PLIST_DATE: {
        int32_t seconds = 0;
        int32_t microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        // A stored 0 becomes 978307200 in Unix time. The microseconds are read but not kept.
        return QDateTime::fromSecsSinceEpoch(kEpochSeconds + seconds);
    }
    default:
        return {};
    }
}

Node owned(plist_t node) {
    return {node, plist_free};
}

// Gives null for a type without a case below, an invalid QVariant included. Containers pass that
// null up, so one such value deep inside makes serialize() fail as a whole instead of leaving out
// an entry.
Node toNode(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        Node dictionary = owned(plist_new_dict());
        // A hash becomes a map as well, so its keys are added in sorted order.
        const QVariantMap map = value.toMap();
        for (auto entry = map.begin(); entry != map.end(); ++entry) {
            Node child = toNode(*entry);
            if (!child)
                return child;
            // The dictionary takes over the child, hence release(); keeping ownership here would
            // free it twice. The array case does the same.
            plist_dict_set_item(dictionary.get(), entry.key().toUtf8(), child.release());
        }
        return dictionary;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        Node array = owned(plist_new_array());
        for (const QVariant& element : value.toList()) {
            Node child = toNode(element);
            if (!child)
                return child;
            plist_array_append_item(array.get(), child.release());
        }
        return array;
    }
    case QMetaType::QString:
        return owned(plist_new_string(value.toString().toUtf8()));
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return owned(plist_new_data(bytes.constData(), bytes.size()));
    }
    case QMetaType::Bool:
        return owned(plist_new_bool(value.toBool()));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // A negative number keeps its 64 bits: -1 is stored as 18446744073709551615, and the cast
        // in fromNode() makes it -1 again.
        return owned(plist_new_uint(static_cast<uint64_t>(value.toLongLong())));
    case QMetaType::Float:
    case QMetaType::Double:
        return owned(plist_new_real(value.toDouble()));
    case QMetaType::QDateTime: {
        using Limits = std::numeric_limits<int32_t>;
        // The library takes 32-bit seconds, about 68 years either side of its epoch. A date
        // 3000000000 seconds after it is held at 2147483647 instead of wrapping round to a
        // negative count.
        const qint64 seconds = value.toDateTime().toSecsSinceEpoch() - kEpochSeconds;
        return owned(
            plist_new_date(static_cast<int32_t>(std::clamp<qint64>(seconds, Limits::min(), Limits::max())), 0));
    }
    default:
        return owned(nullptr);
    }
}

} // namespace

QVariant parse(const QByteArray& data) {
    plist_t root = nullptr;
    if (data.startsWith("bplist00")) {
        // Written elsewhere in the binary form, as keyed archives usually are; its offset table finds a cut file out.
        plist_from_bin(data.constData(), static_cast<uint32_t>(data.size()), &root);
        // The temporary owner lives to the end of the full expression, so the tree is freed only
        // after fromNode() has copied it.
        return root ? fromNode(owned(root).get()) : QVariant();
    }
    // The parser is content with a file that was cut off between two entries.
    if (!data.trimmed().endsWith("</plist>"))
        return {};
    plist_from_xml(data.constData(), static_cast<uint32_t>(data.size()), &root);
    return root ? fromNode(owned(root).get()) : QVariant();
}

std::optional<QByteArray> serialize(const QVariant& value) {
    const Node root = toNode(value);
    if (!root)
        return std::nullopt;
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root.get(), &xml, &length);
    const Text ownedXml(xml, std::free);
    return QByteArray(xml, length);
}

QVariant read(const QString& path) {
    return parse(readFile(path).value_or(QByteArray()));
}

// Only a file that was read but did not parse is set aside. One that could not be read gives the
// same invalid value and is left alone.
QVariant readOrSetAside(const QString& path) {
    const auto data = readFile(path);
    const QVariant value = data ? parse(*data) : QVariant();
    if (data && !value.isValid())
        setAsideDamagedFile(path);
    return value;
}

// Serializes before touching the file, so a value that cannot be written returns false and leaves
// the existing file as it was.
bool write(const QString& path, const QVariant& value, FileAccess access) {
    const auto data = serialize(value);
    return data && writeFileAtomically(path, *data, access);
}

} // namespace pelio::PropertyList
