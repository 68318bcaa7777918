/*
 * Drives an install as a chain of callbacks: Start validates settings, the package and then the
 * signature download one after the other, Verify checks signature and content synchronously, the
 * main program is asked to close, and OnMainClosed calls Install. Every path ends in End, which
 * removes the downloads, restarts the main program when needed, releases the main lock and emits
 * Finished. m_critical blocks Cancel from the close request on; m_mainClosed decides whether a
 * failed run still starts the main program again.
 */
#include "installrun.h"

#include "filedownload.h"
#include "mainprogramcontrol.h"
#include "packageinstaller.h"
#include "signatureverifier.h"

#include <QDir>
#include <QFile>

InstallRun::InstallRun(const UpdateSettings& settings, QNetworkAccessManager* network, QObject* parent)
    : QObject(parent), m_settings(settings), m_network(network)
{
    m_main = new MainProgramControl(m_settings, this);
    connect(m_main, &MainProgramControl::Finished, this, &InstallRun::OnMainClosed);
}

InstallRun::~InstallRun() = default;

PackageLimits InstallRun::Limits() const
{
    return {m_settings.maxPackageEntries, m_settings.maxUnpackedBytes};
}

QString InstallRun::PackagePath() const
{
    return m_settings.DownloadFolder() + QLatin1String(UpdateSettings::PackageFileName);
}

QString InstallRun::SignaturePath() const
{
    return m_settings.DownloadFolder() + QLatin1String(UpdateSettings::SignatureFileName);
}

void InstallRun::Start()
{
    if (m_running)
        return;
    // All per-run results are cleared, so the accessors after Finished describe only this run.
    m_running = true;
    m_critical = false;
    m_mainClosed = false;
    m_error.clear();
    m_keptFolder.clear();
    m_kept.clear();
    m_cause = PackageInstaller::Cause::None;
    m_problemFile.clear();
    m_otherFile.clear();
    m_writeCause = FileCause::None;
    m_writeDetail.clear();
    m_packageRelease.clear();
    m_installedRelease.clear();

    // Download starts at once, so invalid settings or a missing folder fail on the Download row.
    emit StepStarted(Step::Download);
    const QString invalid = m_settings.Validate();
    if (!invalid.isEmpty()) {
        emit StepFinished(Step::Download, false);
        End(Outcome::DownloadFailed, invalid);
        return;
    }
    if (!QDir().mkpath(m_settings.DownloadFolder())) {
        emit StepFinished(Step::Download, false);
        End(Outcome::DownloadFailed, QStringLiteral("cannot create the download folder"));
        return;
    }
    StartDownload(m_settings.PackageUrl(), PackagePath(), m_settings.maxPackageBytes, &InstallRun::OnPackageDownloaded);
}

void InstallRun::StartDownload(const QUrl& url, const QString& path, qint64 maxBytes, void (InstallRun::*next)(bool))
{
    m_download = new FileDownload(m_network, this);
    connect(m_download, &FileDownload::Progress, this, &InstallRun::Progress);
    // next is a member pointer, so the same helper chains package to signature and signature to
    // Verify.
    connect(m_download, &FileDownload::Finished, this, next);
    // Both files share the package's total time limit; neither keeps a prefix, so an oversize file
    // fails.
    m_download->Start(url, path, m_settings.allowHttp, m_settings.transferTimeoutMs,
                      {maxBytes, false, m_settings.packageTimeLimitMs});
}

void InstallRun::OnPackageDownloaded(bool ok)
{
    // The error text is read before deleteLater, which frees the object only once control returns
    // to the event loop.
    const QString error = m_download->ErrorText();
    m_download->deleteLater();
    m_download = nullptr;
    if (!ok) {
        emit StepFinished(Step::Download, false);
        End(Outcome::DownloadFailed, QStringLiteral("package: %1").arg(error));
        return;
    }
    StartDownload(m_settings.SignatureUrl(), SignaturePath(), m_settings.maxSignatureBytes,
                  &InstallRun::OnSignatureDownloaded);
}

void InstallRun::OnSignatureDownloaded(bool ok)
{
    const QString error = m_download->ErrorText();
    m_download->deleteLater();
    m_download = nullptr;
    // The Download row ends only after both files have arrived or one of them failed.
    emit StepFinished(Step::Download, ok);
    if (!ok) {
        // Without its signature the package is never installed.
        End(Outcome::SignatureInvalid, QStringLiteral("signature: %1").arg(error));
        return;
    }
    Verify();
}

void InstallRun::Verify()
{
    emit StepStarted(Step::Verify);
    QFile signatureFile(SignaturePath());
    if (!signatureFile.open(QIODevice::ReadOnly)) {
        emit StepFinished(Step::Verify, false);
        End(Outcome::SignatureInvalid, QStringLiteral("cannot read the downloaded signature"));
        return;
    }
    // Reads at most maxSignatureBytes, the same bound the download used.
    const QByteArray signature = signatureFile.read(m_settings.maxSignatureBytes);
    signatureFile.close();

    // The package is verified from its file, piece by piece; the installer reads the same file.
    QString error;
    if (!SignatureVerifier::VerifyFile(PackagePath(), signature, m_settings.publicKey, &error)) {
        emit StepFinished(Step::Verify, false);
        End(Outcome::SignatureInvalid, error);
        return;
    }
    emit StepFinished(Step::Verify, true);

    emit StepStarted(Step::CheckContent);
    // The archive is inspected before anything is closed, so a refused package never stops the
    // main program.
    PackageInstaller inspector(m_settings.programFolder, Limits());
    if (!inspector.Inspect(PackagePath())) {
        emit StepFinished(Step::CheckContent, false);
        End(Refused(inspector), inspector.ErrorText());
        return;
    }
    emit StepFinished(Step::CheckContent, true);

    emit StepStarted(Step::CloseMain);
    // From here Cancel does nothing: the main program may already be closing.
    m_critical = true;
    m_main->CloseAll();
}

void InstallRun::OnMainClosed(bool ok)
{
    // Only a main program that did end is started again.
    m_mainClosed = ok && m_main->WasRunning();
    emit StepFinished(Step::CloseMain, ok);
    if (!ok) {
        // With ok false m_mainClosed is false, so End starts no program again.
        End(Outcome::CloseFailed, m_main->ErrorText());
        return;
    }
    Install();
}

void InstallRun::Install()
{
    emit StepStarted(Step::Install);
    PackageInstaller installer(m_settings.programFolder, Limits());
    installer.SetBeforeMove(m_beforeMove);
    const bool ok = installer.Install(PackagePath());
    emit StepFinished(Step::Install, ok);
    if (!ok) {
        // A write failure keeps the file and its cause; an incomplete rollback also keeps the
        // folder of files not put back; any other failure is a refusal.
        switch (installer.LastFailure()) {
        case PackageInstaller::Failure::WriteFailed:
            KeepWriteFailure(installer);
            End(Outcome::InstallFailed, installer.ErrorText());
            break;
        case PackageInstaller::Failure::RollbackIncomplete:
            KeepWriteFailure(installer);
            m_keptFolder = installer.KeptFilesFolder();
            End(Outcome::RestoreIncomplete, installer.ErrorText());
            break;
        default:
            End(Refused(installer), installer.ErrorText());
            break;
        }
        return;
    }
    m_kept = installer.KeptFiles();
    // Success carries an empty error text.
    End(Outcome::Success, {});
}

void InstallRun::KeepWriteFailure(const PackageInstaller& installer)
{
    m_problemFile = installer.ProblemFile();
    m_writeCause = installer.WriteCause();
    m_writeDetail = installer.WriteCauseDetail();
}

InstallRun::Outcome InstallRun::Refused(const PackageInstaller& installer)
{
    // The refusal details are copied whatever the failure, so they can be read after Finished.
    m_cause = installer.RefusalCause();
    m_problemFile = installer.ProblemFile();
    m_otherFile = installer.OtherFile();
    m_packageRelease = installer.PackageRelease();
    m_installedRelease = installer.InstalledRelease();
    switch (installer.LastFailure()) {
    case PackageInstaller::Failure::NoInstalledList:
        return Outcome::NoInstalledList;
    case PackageInstaller::Failure::NotNewer:
        return Outcome::NotNewer;
    case PackageInstaller::Failure::ChangedProgramFile:
        return Outcome::ProgramFileChanged;
    default:
        return Outcome::PackageRejected;
    }
}

void InstallRun::Cancel()
{
    // Ignored when idle, and once the close request has gone out.
    if (!m_running || m_critical)
        return;
    if (m_download) {
        // Disconnected before Abort, because Fail queues Finished(false), which would otherwise
        // reach OnPackageDownloaded after the cancel.
        m_download->disconnect(this);
        m_download->Abort();
        m_download->deleteLater();
        m_download = nullptr;
    }
    // No Finished is emitted for a cancelled run.
    m_running = false;
    RemoveDownloads();
}

void InstallRun::RemoveDownloads()
{
    QFile::remove(PackagePath());
    QFile::remove(SignaturePath());
    QDir().rmdir(m_settings.DownloadFolder());   // only when empty
}

void InstallRun::End(Outcome outcome, const QString& error)
{
    m_outcome = outcome;
    m_error = error;
    // The downloaded files are removed on every outcome, success included.
    RemoveDownloads();

    // After a successful install the new main program is started; after a failure, the one that
    // was closed for the update is started again.
    if (outcome == Outcome::Success || m_mainClosed) {
        emit StepStarted(Step::Restart);
        const bool started = m_main->StartMainProgram();
        emit StepFinished(Step::Restart, started);
    }
    // Released after the restart attempt, whatever the outcome.
    m_main->ReleaseMainLock();
    m_critical = false;
    m_running = false;
    // The flags are cleared before Finished, so a handler may call Start again.
    emit Finished(outcome);
}
