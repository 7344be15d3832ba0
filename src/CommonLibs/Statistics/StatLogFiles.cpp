#include "CommonLibs/Statistics/StatLogFiles.h"

#include "CommonLibs/Utilities/Json.h"
#include "Platform/System/Files.h"
#include "Platform/System/Log.h"

#include <QFileInfo>
#include <QStringDecoder>

namespace pelio {
namespace {

constexpr qint64 kFullSize = 10240;
constexpr QByteArrayView kFileMark = "u{";
constexpr qsizetype kShortestText = 2;

QByteArray contentOf(const QString& path) {
    return readFile(path).value_or(QByteArray()).mid(kFileMark.size());
}

QJsonArray recordsIn(const QByteArray& content) {
    return parseJsonObject(content).value_or(QJsonObject()).value("app").toArray();
}

bool writeRecords(const QString& path, const QJsonArray& records) {
    // The records carry the user's id.
    return writeFileAtomically(path, toJsonText(QJsonObject{{"app", records}}).toUtf8().prepend(kFileMark),
                               FileAccess::OwnerOnly);
}

} // namespace

StatLogFiles::StatLogFiles(QString logPath, QString backupPath)
    : m_logPath(std::move(logPath)), m_backupPath(std::move(backupPath)) {}

void StatLogFiles::append(const QJsonArray& records) {
    if (QFileInfo(m_logPath).size() > kFullSize)
        rotate();

    QJsonArray all = recordsIn(contentOf(m_logPath));
    for (const QJsonValue& record : records)
        all.append(record);
    writeRecords(m_logPath, all);
}

void StatLogFiles::rotate() {
    // Only a full backup gives way. A smaller one is what an upload left unsent, and the log waits for it to go.
    if (QFileInfo(m_backupPath).size() > kFullSize && removePath(m_backupPath) && m_uploadPath == m_backupPath)
        m_uploadPath.clear();
    if (!QFileInfo::exists(m_backupPath) && moveFileReplacing(m_logPath, m_backupPath) && m_uploadPath == m_logPath)
        m_uploadPath = m_backupPath;
}

std::optional<QString> StatLogFiles::beginUpload() {
    m_uploadPath = QFileInfo::exists(m_backupPath) ? m_backupPath : m_logPath;
    const QByteArray content = contentOf(m_uploadPath);
    m_uploadCount = recordsIn(content).size();

    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(content);
    if (utf8.hasError() || text.size() < kShortestText)
        return std::nullopt;
    return text;
}

void StatLogFiles::removeUploaded() {
    const QString path = std::exchange(m_uploadPath, {});
    if (path.isEmpty())
        return;

    const QJsonArray all = recordsIn(contentOf(path));
    QJsonArray unsent;
    for (qsizetype index = m_uploadCount; index < all.size(); ++index)
        unsent.append(all[index]);
    if (!(unsent.isEmpty() ? removePath(path) : writeRecords(path, unsent)))
        Log::warning("Statistics", "Uploaded records could not be removed from " + path);
}

} // namespace pelio
