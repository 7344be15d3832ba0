#include "server/FileChecks.h"

#include "CommonLibs/Database/Salvage.h"
#include "server/Store.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <tuple>

#include <sys/stat.h>

namespace pelio::server {

namespace {

constexpr qsizetype kFileHeader = 100;
constexpr qsizetype kLogHeader = 32;
constexpr qsizetype kFrameHeader = 24;
constexpr quint32 kLogMagic = 0x377f0682;
constexpr quint32 kLogVersion = 3007000;

quint32 bigEndian32(const QByteArray& bytes, qsizetype at) {
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

// The size of a page as the header of the file gives it, or 0 when it gives none that SQLite would take.
qsizetype pageSizeOf(const QByteArray& header) {
    if (header.size() < kFileHeader)
        return 0;
    const qsizetype size = qFromBigEndian<quint16>(header.constData() + 16);
    const qsizetype pageSize = size == 1 ? 65536 : size;
    const bool isPowerOfTwo = pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0;
    return isPowerOfTwo ? pageSize : 0;
}

QByteArray headerOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(kFileHeader) : QByteArray();
}

// The running checksum of the log: pairs of 32-bit words in the byte order that the log's magic number gives.
struct LogChecksum {
    quint32 first = 0;
    quint32 second = 0;
    bool isBigEndian = false;

    void add(const char* bytes, qsizetype size) {
        for (qsizetype at = 0; at + 8 <= size; at += 8) {
            const quint32 one =
                isBigEndian ? qFromBigEndian<quint32>(bytes + at) : qFromLittleEndian<quint32>(bytes + at);
            const quint32 two =
                isBigEndian ? qFromBigEndian<quint32>(bytes + at + 4) : qFromLittleEndian<quint32>(bytes + at + 4);
            first += one + second;
            second += two + first;
        }
    }
    bool matches(const QByteArray& bytes, qsizetype at) const {
        return bigEndian32(bytes, at) == first && bigEndian32(bytes, at + 4) == second;
    }
};

std::optional<QString> damageOfLog(const QString& path, qsizetype filePageSize, std::optional<QString>& leftOut) {
    const QString logPath = path + "-wal";
    QFile file(logPath);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray log = file.readAll();
    // Shorter than its header, the log is read as empty, as it is when its writer was stopped before it wrote one.
    if (log.size() < kLogHeader)
        return std::nullopt;

    const quint32 magic = bigEndian32(log, 0);
    LogChecksum checksum{.isBigEndian = (magic & 1) != 0};
    checksum.add(log.constData(), 24);
    const qsizetype logPageSize = bigEndian32(log, 8);
    const bool isWholeHeader = (magic | 1) == (kLogMagic | 1) && bigEndian32(log, 4) == kLogVersion &&
                               logPageSize >= 512 && logPageSize <= 65536 && (logPageSize & (logPageSize - 1)) == 0 &&
                               checksum.matches(log, 24);
    const qsizetype pageSize = isWholeHeader ? logPageSize : filePageSize;
    if (pageSize == 0)
        return std::nullopt;
    const qsizetype frameSize = kFrameHeader + pageSize;
    quint32 salt1 = bigEndian32(log, 16);
    quint32 salt2 = bigEndian32(log, 20);
    const auto hasSalts = [&](qsizetype frame) {
        return bigEndian32(log, frame + 8) == salt1 && bigEndian32(log, frame + 12) == salt2;
    };
    const auto laterCommits = [&](qsizetype from) {
        int commits = 0;
        int frames = 0;
        for (qsizetype frame = from; frame + frameSize <= log.size(); frame += frameSize) {
            if (hasSalts(frame)) {
                ++frames;
                commits += bigEndian32(log, frame + 4) != 0 ? 1 : 0;
            }
        }
        return std::pair(frames, commits);
    };

    if (!isWholeHeader) {
        // A log whose header is damaged is read as empty, with every commit in it. The header is written with the
        // first frame of each log, so that frame's salts are the log's own when the damage lies in the header's.
        auto [frames, commits] = laterCommits(kLogHeader);
        if (commits == 0 && kLogHeader + frameSize <= log.size()) {
            salt1 = bigEndian32(log, kLogHeader + 8);
            salt2 = bigEndian32(log, kLogHeader + 12);
            std::tie(frames, commits) = laterCommits(kLogHeader);
        }
        if (commits > 0)
            return QString("The header of %1 fails its check, and %2 frames after it (%3 of them commits) carry the "
                           "log's salts: SQLite would drop them all")
                .arg(logPath)
                .arg(frames)
                .arg(commits);
        return std::nullopt;
    }
    qsizetype frame = kLogHeader;
    int number = 1;
    int lastCommit = 0;
    for (; frame + frameSize <= log.size(); frame += frameSize, ++number) {
        if (!hasSalts(frame))
            break;
        checksum.add(log.constData() + frame, 8);
        checksum.add(log.constData() + frame + kFrameHeader, pageSize);
        if (!checksum.matches(log, frame + 16))
            break;
        lastCommit = bigEndian32(log, frame + 4) != 0 ? number : lastCommit;
    }
    // Frames of an older log after those of the current one are everyday: the current one began again over it. So are
    // frames of the current one that no commit ended: a writer stopped in the middle of a transaction leaves them, and
    // the next one writes over their beginning, so that the rest no longer follow on. Only a commit after the frame
    // that fails tells of damage.
    if (frame + frameSize > log.size())
        return std::nullopt;
    // A commit's last frame that fails, with nothing of the log after it, reads as that commit cut short by a crash:
    // SQLite leaves the whole commit out. So does a crash in the middle of writing that frame, and nothing tells the
    // two apart; the operator is told which frames were left out.
    if (hasSalts(frame) && bigEndian32(log, frame + 4) != 0 && laterCommits(frame + frameSize).first == 0)
        leftOut = QString("The last commit of %1, frames %2 to %3, fails its checksum: SQLite reads it as a commit cut "
                          "short by a crash, and the database is served without it")
                      .arg(logPath)
                      .arg(lastCommit + 1)
                      .arg(number);
    if (const auto [frames, commits] = laterCommits(frame + frameSize); commits > 0)
        return QString("Frame %1 of %2 fails its checksum, and %3 frames after it (%4 of them commits) carry the log's "
                       "current salts: SQLite would drop them all")
            .arg(number)
            .arg(logPath)
            .arg(frames)
            .arg(commits);
    return std::nullopt;
}

} // namespace

std::optional<QString> damageBeforeOpening(const QString& path, std::optional<QString>* leftOut) {
    const QFileInfo database(path);
    const QFileInfo journal(path + "-journal");
    const QByteArray header = headerOf(path);
    const qsizetype pageSize = pageSizeOf(header);
    // The journal of a file that holds one page at most can take away no record: it is what a first start leaves
    // when it is stopped while it makes the file.
    if (journal.exists() && journal.size() > 0 && database.size() > std::max<qsizetype>(pageSize, 4096))
        return QString("%1 lies beside %2. This server never writes one, and SQLite would copy the older pages that it "
                       "holds over the database as it opens it")
            .arg(journal.filePath(), path);
    if (pageSize > 0 && database.size() % pageSize != 0)
        return QString("%1 ends in part of a page: it was cut short").arg(path);
    std::optional<QString> commitLeftOut;
    if (std::optional<QString> damage = damageOfLog(path, pageSize, commitLeftOut))
        return damage;
    if (!isOwnLogOf(path, Store::kLedgerName, Store::ledgerDefinition()))
        return QString("%1-wal is not the log of %1: the ledger as it shows it lacks lines that the file alone holds, "
                       "so it is older than the file or another file's, and SQLite would lay its older pages over the "
                       "newer file")
            .arg(path);
    if (leftOut)
        *leftOut = commitLeftOut;
    return std::nullopt;
}

std::optional<QString> irregularFileAmong(const QString& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const QString file = path + suffix;
        struct stat status = {};
        if (::lstat(QFile::encodeName(file).constData(), &status) != 0 || S_ISREG(status.st_mode))
            continue;
        const char* kind = S_ISLNK(status.st_mode)    ? "a symbolic link"
                           : S_ISDIR(status.st_mode)  ? "a directory"
                           : S_ISFIFO(status.st_mode) ? "a pipe"
                           : S_ISSOCK(status.st_mode) ? "a socket"
                                                      : "a device";
        return QString("%1 is %2, not a plain file: the server reads and writes its database only as plain files "
                       "in its data directory. Put the file itself in its place, or move it away to start with no data")
            .arg(file, kind);
    }
    return std::nullopt;
}

std::optional<qint64> misleadingPageCount(const QString& path) {
    const QByteArray header = headerOf(path);
    const qsizetype pageSize = pageSizeOf(header);
    if (pageSize == 0)
        return std::nullopt;
    // The count stands only while the file's change counter and the number it was counted at agree.
    const quint32 count = bigEndian32(header, 28);
    if (count == 0 || bigEndian32(header, 24) != bigEndian32(header, 92))
        return std::nullopt;
    // A log that holds pages may hold the first one, whose count SQLite would read there.
    if (QFileInfo(path + "-wal").size() > kLogHeader)
        return std::nullopt;
    const qint64 pages = QFileInfo(path).size() / pageSize;
    return count == pages ? std::nullopt : std::optional<qint64>(count);
}

} // namespace pelio::server
