#include "Modules/Payment/PelioReceiptModel.h"

#include "Modules/Payment/PelioPayUtil.h"
#include "Platform/System/PropertyList.h"

#include <QVariantList>
#include <QVariantMap>

namespace pelio {

namespace {

constexpr const char* kArchiver = "PelioKeyedArchive";
constexpr const char* kClassName = "PelioReceiptModel";
constexpr const char* kListName = "PelioReceiptList";
constexpr int kArchiveVersion = 100000;

// The text fields in the order they are written; the receipt bytes come fourth.
const QList<std::pair<const char*, QString PelioReceiptModel::*>>& textFields() {
    static const QList<std::pair<const char*, QString PelioReceiptModel::*>> fields{
        {"type", &PelioReceiptModel::type},
        {"host", &PelioReceiptModel::host},
        {"price", &PelioReceiptModel::price},
        {"productId", &PelioReceiptModel::productId},
        {"uid", &PelioReceiptModel::uid},
        {"iosSession", &PelioReceiptModel::iosSession},
        {"rechargeType", &PelioReceiptModel::rechargeType},
        {"bookId", &PelioReceiptModel::bookId},
        {"month", &PelioReceiptModel::month},
        {"givenType", &PelioReceiptModel::givenType},
        {"givenAmount", &PelioReceiptModel::givenAmount},
        {"monthlyAutoRenewSwitch", &PelioReceiptModel::monthlyAutoRenewSwitch},
    };
    return fields;
}

QString sealed(const QByteArray& clear, const QString& key) {
    const std::optional<QByteArray> encrypted = PelioPayUtil::AES256EncryptWithKey(key, clear);
    return encrypted ? QString::fromLatin1(encrypted->toBase64()) : QString();
}

QByteArray opened(const QString& text, const QString& key) {
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (text.isEmpty() || !decoded)
        return {};
    return PelioPayUtil::AES256DecryptWithKey(key, *decoded).value_or(QByteArray());
}

// An object reference: the index into "$objects", also in the form {"CF$UID": index}.
std::optional<qsizetype> reference(const QVariant& value) {
    const QVariant index = value.typeId() == QMetaType::QVariantMap ? value.toMap().value("CF$UID") : value;
    bool ok = false;
    const qlonglong number = index.toLongLong(&ok);
    if (!ok || index.typeId() == QMetaType::QString)
        return std::nullopt;
    return number;
}

} // namespace

bool PelioReceiptModel::isSamePayment(const PelioReceiptModel& other) const {
    return other.isReceiptValid() && iosSession == other.iosSession && uid == other.uid && productId == other.productId;
}

QString PelioReceiptModel::description() const {
    QStringList lines;
    for (const auto& [name, field] : textFields()) {
        if (QString(name) != "iosSession")
            lines.append(QString(name) + " = " + this->*field);
    }
    lines.append(QString("receipt = %1 bytes").arg(receipt.size()));
    return "PelioReceiptModel---{\n" + lines.join(", \n") + "}---";
}

namespace ReceiptsArchive {

QByteArray encode(const QList<PelioReceiptModel>& receipts, const QString& storageKey) {
    QVariantList objects{"$null"};
    const auto add = [&objects](const QVariant& object) {
        objects.append(object);
        return static_cast<qlonglong>(objects.size() - 1);
    };
    const qlonglong root = add(QVariant());
    const qlonglong recordClass = add(QVariantMap{{"$classname", kClassName}, {"$classes", QVariantList{kClassName}}});
    const qlonglong listClass = add(QVariantMap{{"$classname", kListName}, {"$classes", QVariantList{kListName}}});

    QVariantList members;
    for (const PelioReceiptModel& receipt : receipts) {
        QVariantMap record{{"$class", recordClass}};
        // The values are archived in the record's field order, the receipt after its product.
        for (const auto& [name, field] : textFields()) {
            if (!(receipt.*field).isEmpty())
                record[name] = add(sealed((receipt.*field).toUtf8(), storageKey));
            if (QLatin1String(name) == QLatin1String("productId") && !receipt.receipt.isEmpty())
                record["receipt"] = add(sealed(receipt.receipt, storageKey));
        }
        members.append(add(record));
    }
    objects[root] = QVariantMap{{"NS.objects", members}, {"$class", listClass}};

    const QVariantMap archive{
        {"$archiver", kArchiver},
        {"$version", kArchiveVersion},
        {"$top", QVariantMap{{"root", root}}},
        {"$objects", objects},
    };
    return PropertyList::serialize(archive).value_or(QByteArray());
}

std::optional<QList<PelioReceiptModel>> decode(const QByteArray& bytes, const QString& storageKey) {
    if (bytes.trimmed().isEmpty())
        return QList<PelioReceiptModel>();
    const QVariantMap archive = PropertyList::parse(bytes).toMap();
    const QVariantList objects = archive.value("$objects").toList();
    const std::optional<qsizetype> root = reference(archive.value("$top").toMap().value("root"));
    if (archive.value("$archiver").toString().isEmpty() || !root || *root <= 0 || *root >= objects.size())
        return std::nullopt;
    const auto object = [&objects](const QVariant& value) -> QVariant {
        const std::optional<qsizetype> index = reference(value);
        return index && *index > 0 && *index < objects.size() ? objects[*index] : QVariant();
    };

    QList<PelioReceiptModel> receipts;
    for (const QVariant& member : objects[*root].toMap().value("NS.objects").toList()) {
        const QVariantMap record = object(member).toMap();
        PelioReceiptModel receipt;
        for (const auto& [name, field] : textFields())
            receipt.*field = QString::fromUtf8(opened(object(record.value(name)).toString(), storageKey));
        receipt.receipt = opened(object(record.value("receipt")).toString(), storageKey);
        if (receipt.isReceiptValid())
            receipts.append(receipt);
    }
    return receipts;
}

} // namespace ReceiptsArchive

} // namespace pelio
