#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

struct MHD_Connection;
struct MHD_PostProcessor;

namespace pelio {

class UploadedFile;

// One request of a browser to the import server: the upload page, or a form whose files are streamed to the upload
// directory. Lives on the server's thread.
class PLVBookHTTPConnection {
public:
    explicit PLVBookHTTPConnection(MHD_Connection* connection);
    ~PLVBookHTTPConnection();

    // The header is complete. This and `finish` answer false when the connection has to be dropped.
    bool begin(const QByteArray& method);
    void processBodyData(QByteArrayView piece);
    bool finish(const QString& path);

private:
    QByteArray header(const char* name) const;
    bool prepareForBody();
    void processContent(const QByteArray& partName, const char* fileName, const char* encoding, QByteArrayView piece,
                        bool atPartStart);
    void endPart();
    bool refuse(unsigned status);
    bool serve(const QString& path);

    MHD_Connection* m_connection;
    MHD_PostProcessor* m_parser = nullptr;
    std::unique_ptr<UploadedFile> m_file;
    QByteArray m_partName;
    qint64 m_partLength = -1; // before the first part
    qint64 m_bookLength = 0;  // of the whole body; 0 when it was not announced
    qint64 m_bookWriteLength = 0;
    unsigned m_failureStatus = 0;
};

} // namespace pelio
