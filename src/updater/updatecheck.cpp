/*
 * Runs one asynchronous update check. Start records the main executable's date, validates the
 * settings, creates the download folder and starts a bounded download of the version file.
 * OnDownloaded reads that file's first line, deletes the file and compares the release date with
 * the executable's date. Finish releases the download and emits Finished, while Cancel stops a
 * running check without emitting anything. m_running is the shared guard, so only one check runs
 * at a time.
 */
#include "updatecheck.h"

#include "filedownload.h"
#include "foundation/releasedate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const char* const UnknownDate = "00/00/000";
}

UpdateCheck::UpdateCheck(const UpdateSettings& settings, QNetworkAccessManager* network, QObject* parent)
    : QObject(parent), m_settings(settings), m_network(network)
{
}

void UpdateCheck::Start()
{
    // A second Start while a check is running is ignored, so there is never a second download or a
    // second Finished.
    if (m_running)
        return;
    m_running = true;
    // The result is reset so values from an earlier check do not leak into this one; both texts
    // start as the placeholder the window shows.
    m_result = Result{};
    m_result.executableDateText = QLatin1String(UnknownDate);
    m_result.siteLine = QLatin1String(UnknownDate);
    m_executableDate = QDate();

    const QFileInfo executable(m_settings.MainExecutablePath());
    // The date is read before validation so even a failed check reports it; a missing path or a
    // folder leaves m_executableDate invalid.
    if (executable.exists() && executable.isFile()) {
        m_executableDate = executable.lastModified().date();
        m_result.executableDateText = m_executableDate.toString(QStringLiteral("dd/MM/yyyy"));
    }

    const QString error = m_settings.Validate();
    if (!error.isEmpty()) {
        m_result.error = error;
        // Finish is queued rather than called, so Finished is never emitted from inside Start.
        QMetaObject::invokeMethod(this, &UpdateCheck::Finish, Qt::QueuedConnection);
        return;
    }
    if (!QDir().mkpath(m_settings.DownloadFolder())) {
        m_result.error = QStringLiteral("cannot create the download folder");
        QMetaObject::invokeMethod(this, &UpdateCheck::Finish, Qt::QueuedConnection);
        return;
    }

    m_download = new FileDownload(m_network, this);
    connect(m_download, &FileDownload::Progress, this, &UpdateCheck::Progress);
    connect(m_download, &FileDownload::Finished, this, &UpdateCheck::OnDownloaded);
    m_download->Start(m_settings.VersionFileUrl(),
                      m_settings.DownloadFolder() + QLatin1String(UpdateSettings::VersionFileName),
                      m_settings.allowHttp, m_settings.transferTimeoutMs,
                      {m_settings.maxVersionFileBytes, true, m_settings.versionTimeLimitMs});
}

void UpdateCheck::OnDownloaded(bool ok)
{
    const QString path = m_download->DestinationPath();
    // Set before ok is tested, so a failed download still records whether the server answered.
    m_result.reachedServer = m_download->GotAnswer();
    if (!ok) {
        m_result.error = m_download->ErrorText();
        Finish();
        return;
    }
    QFile file(path);
    QByteArray firstLine;
    bool read = false;
    if (file.open(QIODevice::ReadOnly)) {
        read = true;
        // readLine(n) reads at most n-1 bytes and stops at the first newline, so with the cap 4096
        // at most 4096 bytes are taken.
        firstLine = file.readLine(m_settings.maxVersionFileBytes + 1);
        file.close();
    } else {
        m_result.error = file.errorString();
    }
    // Removed whether or not it could be opened, so no version file stays in the download folder.
    QFile::remove(path);

    // Every trailing CR and LF is stripped; a line ending in CR LF loses both.
    while (firstLine.endsWith('\n') || firstLine.endsWith('\r'))
        firstLine.chop(1);
    m_result.siteLine = QString::fromUtf8(firstLine);

    // An unparsable line is reported before a missing executable; available is computed only when
    // both dates are valid.
    const std::optional<QDateTime> release = ReleaseDate::Parse(m_result.siteLine);
    if (!release) {
        m_result.error = QStringLiteral("the version file does not start with a date");
        // An empty line offers nothing; any other line was meant to be a date.
        m_result.unreadableLine = read && !m_result.siteLine.trimmed().isEmpty();
    } else if (!m_executableDate.isValid())
        m_result.error = QStringLiteral("the main executable is missing");
    else
        m_result.available = ReleaseDate::IsNewer(*release, m_executableDate);
    Finish();
}

void UpdateCheck::Finish()
{
    // deleteLater, because Finish can run inside the download's own Finished emission, where
    // deleting it at once would destroy the sender.
    if (m_download) {
        m_download->deleteLater();
        m_download = nullptr;
    }
    m_running = false;
    emit Finished(m_result.available);
}

void UpdateCheck::Cancel()
{
    if (!m_running)
        return;
    if (m_download) {
        // Disconnecting first keeps Abort from reaching OnDownloaded or Progress, so no Finished
        // follows a cancel; direct deletion is possible here because no signal of the download is
        // being delivered.
        m_download->disconnect(this);
        m_download->Abort();
        delete m_download;
        m_download = nullptr;
    }
    m_running = false;
}
