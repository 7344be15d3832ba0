#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

struct MHD_Connection;
struct MHD_PostProcessor;

namespace pelio {

class ConnectionGuard;
class UploadedFile;
class UploadReply;

// One request of a browser to the import server: the upload page, a form whose files are streamed to the upload
// directory and handed to the app, or the outcome of a file that the answer to its form could not wait for. An upload
// is answered once the app has dealt with all its files, or has to ask the user first, or has taken too long. Lives on
// the server's thread.
class PLVBookHTTPConnection {
public:
    PLVBookHTTPConnection(MHD_Connection* connection, std::shared_ptr<ConnectionGuard> guard);
    ~PLVBookHTTPConnection();

    // The header is complete. This and `finish` answer false when the connection has to be dropped.
    bool begin(const QByteArray& method);
    void processBodyData(QByteArrayView piece);
    // May be called again after the request has waited for the app.
    bool finish(const QString& path);

private:
    QByteArray header(const char* name) const;
    bool isFromTheShownPage() const;
    bool prepareForBody();
    void processContent(const QByteArray& partName, const char* fileName, const char* encoding, QByteArrayView piece,
                        bool atPartStart);
    void startPart(const QString& fileName, const char* encoding);
    void endPart();
    void dropPart(unsigned status, const QString& messageKey);
    bool refuse(unsigned status, const QString& messageKey = {});
    bool answer(unsigned status, const QByteArray& message, const QStringList& questions = {});
    bool answerQuestion(const QString& path);
    bool serve(const QString& path);

    MHD_Connection* m_connection;
    std::shared_ptr<ConnectionGuard> m_guard;
    std::shared_ptr<UploadReply> m_reply; // for an upload
    MHD_PostProcessor* m_parser = nullptr;
    std::unique_ptr<UploadedFile> m_file;
    QString m_fileName;
    QByteArray m_partName;
    qint64 m_partLength = -1; // before the first part
    qint64 m_bookLength = 0;  // of the whole body; 0 when it was not announced
    qint64 m_bookWriteLength = 0;
    bool m_takesNoMoreFiles = false;
};

} // namespace pelio
