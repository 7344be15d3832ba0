// Sends a large file to the Wi-Fi import, as a browser would, and tells how much the app's memory grew meanwhile: the
// upload must go to disk as it arrives, not gather in memory.
#include "support/AppHarness.h"
#include "support/AppUploads.h"
#include "support/ProcessMemory.h"

#include <QFile>

#include <cstdio>

namespace pelio::test {
namespace {

constexpr qint64 kMiB = 1024 * 1024;
constexpr qint64 kUploadSize = 200 * kMiB;

} // namespace

TEST(UploadBench, TwoHundredMegabytes) {
    App app;
    app.launch();
    const QUrl address = uploads::openSheet();
    ASSERT_FALSE(address.isEmpty());

    const QByteArray chunk(kMiB, 'x');
    const QByteArray head = "--edge\r\nContent-Disposition: form-data; name=\"file\"; filename=\"big.pdf\"\r\n\r\n";
    const QByteArray tail = "\r\n" + uploads::formEnd();
    uploads::Connection connection(address);
    connection.send(uploads::postHead(head.size() + kUploadSize + tail.size()));

    pump();
    const qint64 before = statusValue("VmRSS:");
    resetPeak();
    connection.send(head);
    for (qint64 sent = 0; sent < kUploadSize; sent += kMiB) {
        connection.send(chunk);
        pump();
    }
    const qint64 peak = statusValue("VmHWM:");
    connection.send(tail);
    EXPECT_EQ(connection.status(), 415) << "the shelf takes no such file, and the browser hears so";

    std::printf("200 MiB upload            memory grew by %.1f MiB at most (from %.1f MiB)\n",
                static_cast<double>(peak - before) / 1024, static_cast<double>(before) / 1024);
}

} // namespace pelio::test
