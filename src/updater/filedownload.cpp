/*
 * Streams one HTTP GET into a QSaveFile and ends once, through Complete or Fail, which both set
 * m_done so later signals from the reply are ignored. Start checks the scheme and opens the file;
 * OnMetaData refuses an oversize declared length early; OnReadyRead writes only bodies of a 200
 * answer within maxBytes; OnFinished checks error, status, final scheme and length before
 * committing. Fail removes the destination and queues Finished(false); Complete commits and emits
 * Finished(true) at once.
 */
#include "filedownload.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>

FileDownload::FileDownload(QNetworkAccessManager* network, QObject* parent) : QObject(parent), m_network(network) {}

FileDownload::~FileDownload()
{
    // Disconnected before abort, because abort emits finished and OnFinished must not run during
    // destruction.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void FileDownload::Start(const QUrl& url, const QString& destinationPath, bool allowHttp, int transferTimeoutMs,
                         const DownloadLimits& limits)
{
    m_destination = destinationPath;
    m_limits = limits;
    m_allowHttp = allowHttp;
    // Every result field is reset, so the accessors after a later Start describe only that run.
    m_error.clear();
    m_written = 0;
    m_succeeded = false;
    m_gotAnswer = false;
    m_done = false;

    const QString scheme = url.scheme().toLower();
    // Only https passes, and http only when allowed: ftp, or http with allowHttp false, fails
    // before any request is made (Fail still removes an existing destination).
    if (scheme != QLatin1String("https") && !(allowHttp && scheme == QLatin1String("http"))) {
        Fail(QStringLiteral("refused address %1").arg(url.toString()));
        return;
    }

    // The body goes to a temporary file; only commit() renames it over the destination.
    m_file = std::make_unique<QSaveFile>(destinationPath);
    if (!m_file->open(QIODevice::WriteOnly)) {
        Fail(QStringLiteral("cannot write %1: %2").arg(destinationPath, m_file->errorString()));
        return;
    }

    QNetworkRequest request(url);
    request.setTransferTimeout(transferTimeoutMs);
    // Never from https down to http; the scheme of the final address is checked again at the end.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // No cached copy is read or stored, so every download is a fresh transfer from the server.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    m_reply = m_network->get(request);
    // What has not been written yet stays small whatever the server sends.
    m_reply->setReadBufferSize(1 << 20);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &FileDownload::OnMetaData);
    connect(m_reply, &QNetworkReply::readyRead, this, &FileDownload::OnReadyRead);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &FileDownload::Progress);
    connect(m_reply, &QNetworkReply::finished, this, &FileDownload::OnFinished);
    if (m_limits.totalTimeMs > 0) {
        // A server that keeps sending a trickle never trips the idle timeout: this ends it.
        delete m_deadline;
        m_deadline = new QTimer(this);
        m_deadline->setSingleShot(true);
        connect(m_deadline, &QTimer::timeout, this, [this] {
            if (!m_done)
                Fail(QStringLiteral("download took longer than %1 s").arg(m_limits.totalTimeMs / 1000.0));
        });
        m_deadline->start(m_limits.totalTimeMs);
    }
}

void FileDownload::OnMetaData()
{
    // Skipped without a limit, with keepPrefix (an oversize body is then cut, not refused), or
    // when the status is not 200 yet, as for the headers of a redirect.
    if (m_done || !m_reply || m_limits.maxBytes < 0 || m_limits.keepPrefix || !StatusIsOk())
        return;
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // With maxBytes 1000 and a Content-Length of 5000 the download fails before any body byte is
    // written.
    if (length.isValid() && length.toLongLong() > m_limits.maxBytes)
        Fail(QStringLiteral("the file is larger than %1 bytes").arg(m_limits.maxBytes));
}

void FileDownload::Abort()
{
    if (m_reply && !m_done)
        Fail(QStringLiteral("download cancelled"));
}

bool FileDownload::StatusIsOk()
{
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        m_gotAnswer = true;
    return status.isValid() && status.toInt() == 200;
}

void FileDownload::OnReadyRead()
{
    if (m_done || !m_reply)
        return;
    if (!StatusIsOk()) {
        // Not the body of the file (an error page, or a redirect on its way): dropped, and the
        // answer is judged when the transfer ends.
        m_reply->readAll();
        return;
    }
    // Both are checked each round because Fail or Complete clears m_reply and sets m_done.
    while (m_reply && !m_done && m_reply->bytesAvailable() > 0) {
        qint64 wanted = 65536;
        if (m_limits.maxBytes >= 0)
            wanted = std::min(wanted, m_limits.maxBytes - m_written + 1);
        const QByteArray chunk = m_reply->read(std::max<qint64>(wanted, 1));
        if (m_limits.maxBytes >= 0 && m_written + chunk.size() > m_limits.maxBytes) {
            if (!m_limits.keepPrefix) {
                Fail(QStringLiteral("the file is larger than %1 bytes").arg(m_limits.maxBytes));
                return;
            }
            // Enough has come: what is kept is the file, and the transfer stops here.
            const qsizetype keep = static_cast<qsizetype>(m_limits.maxBytes - m_written);
            if (m_file->write(chunk.constData(), keep) != keep) {
                Fail(QStringLiteral("cannot write %1: %2").arg(m_destination, m_file->errorString()));
                return;
            }
            m_written += keep;
            Complete();
            return;
        }
        if (m_file->write(chunk) != chunk.size()) {
            Fail(QStringLiteral("cannot write %1: %2").arg(m_destination, m_file->errorString()));
            return;
        }
        m_written += chunk.size();
    }
}

void FileDownload::OnFinished()
{
    if (m_done || !m_reply)
        return;
    // Called for its side effect alone, so GotAnswer is right even when a network error follows.
    StatusIsOk();   // notes whether the server answered at all
    if (m_reply->error() != QNetworkReply::NoError) {
        // The transfer timeout set in Start ends the reply with OperationCanceledError, so that
        // code is reported as a timeout.
        const bool timedOut = m_reply->error() == QNetworkReply::OperationCanceledError;
        Fail(timedOut ? QStringLiteral("download timed out") : m_reply->errorString());
        return;
    }
    if (!StatusIsOk()) {
        Fail(QStringLiteral("server answered HTTP %1")
                 .arg(m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()));
        return;
    }
    // The reply's URL is the address after redirects; without allowHttp it must still be https.
    if (!m_allowHttp && m_reply->url().scheme().toLower() != QLatin1String("https")) {
        Fail(QStringLiteral("download left https"));
        return;
    }
    // Drains bytes that arrived with the end of the transfer; hitting the limit here ends the
    // download through Complete or Fail, hence the m_done check.
    OnReadyRead();
    if (m_done)
        return;
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // A body cut short, such as 800 of 1000 declared bytes, fails instead of being committed.
    if (length.isValid() && length.toLongLong() != m_written) {
        Fail(QStringLiteral("incomplete download: %1 of %2 bytes").arg(m_written).arg(length.toLongLong()));
        return;
    }
    Complete();
}

void FileDownload::Complete()
{
    if (!m_file->commit()) {
        Fail(QStringLiteral("cannot write %1: %2").arg(m_destination, m_file->errorString()));
        return;
    }
    m_done = true;
    m_succeeded = true;
    m_file.reset();
    if (m_deadline)
        m_deadline->stop();
    // m_reply is cleared first so IsRunning reports false, and the disconnect keeps abort's
    // finished signal away from OnFinished.
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();   // nothing more is read (a reply that has finished ignores it)
    reply->deleteLater();
    emit Finished(true);
}

void FileDownload::Fail(const QString& error)
{
    m_done = true;
    m_succeeded = false;
    m_error = error;
    if (m_deadline)
        m_deadline->stop();
    if (m_file) {
        m_file->cancelWriting();
        m_file.reset();   // discards the temporary file
    }
    // Removes an existing file of the destination's name as well, so none is left after a failure.
    QFile::remove(m_destination);
    if (m_reply) {
        QNetworkReply* reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    // Delivered from the event loop, so a caller that starts and fails at once still sees it.
    QMetaObject::invokeMethod(this, [this] { emit Finished(false); }, Qt::QueuedConnection);
}

bool FileDownload::IsRunning() const
{
    // Complete and Fail clear m_reply; the QPointer also turns null if the reply is deleted
    // elsewhere.
    return !m_reply.isNull();
}
