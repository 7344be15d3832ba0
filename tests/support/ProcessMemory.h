#pragma once

#include <QByteArray>
#include <QFile>

namespace pelio::test {

// In KiB, from the kernel's account of this process: "VmRSS:" now, "VmHWM:" at its peak.
inline qint64 statusValue(const char* field) {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// From here on the peak counts again from the present size. False where the kernel does not let it.
inline bool resetPeak() {
    QFile clear("/proc/self/clear_refs");
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace pelio::test
