#pragma once

#include <QObject>
#include <QPointer>
#include <QSaveFile>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

// Bounds of one download.
struct DownloadLimits
{
    qint64 maxBytes = -1;      // none when negative
    bool keepPrefix = false;   // at maxBytes: keep the first maxBytes and stop (else fail)
    int totalTimeMs = 0;       // the whole transfer fails after this long; none when 0
};

// One download of a full URL into a file. Only an HTTP 200 answer whose body arrived complete
// counts: the body is written to a temporary file in the destination's folder and renamed over
// the destination when complete. A failed transfer leaves no destination file. The body goes
// to disk as it arrives and is bounded in size and in total time.

class FileDownload : public QObject
{
    Q_OBJECT
public:
    explicit FileDownload(QNetworkAccessManager* network, QObject* parent = nullptr);
    ~FileDownload() override;

    // allowHttp false: the transfer must stay on https, redirects included.
    // transferTimeoutMs: the transfer fails when no data moves for this long.
    void Start(const QUrl& url, const QString& destinationPath, bool allowHttp, int transferTimeoutMs,
               const DownloadLimits& limits = {});
    void Abort();

    bool IsRunning() const;
    bool Succeeded() const { return m_succeeded; }
    // The server answered with an HTTP status (whatever it was): the network itself works.
    bool GotAnswer() const { return m_gotAnswer; }
    QString ErrorText() const { return m_error; }
    QString DestinationPath() const { return m_destination; }

signals:
    void Progress(qint64 received, qint64 total);
    void Finished(bool ok);

private:
    void OnReadyRead();
    void OnMetaData();
    void OnFinished();
    void Complete();
    void Fail(const QString& error);
    bool StatusIsOk();

    QNetworkAccessManager* m_network;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QSaveFile> m_file;
    QString m_destination;
    QString m_error;
    qint64 m_written = 0;
    DownloadLimits m_limits;
    QTimer* m_deadline = nullptr;
    bool m_allowHttp = false;
    bool m_succeeded = false;
    bool m_gotAnswer = false;
    bool m_done = false;
};
