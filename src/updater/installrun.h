#pragma once

#include "updatesettings.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class FileDownload;
class MainProgramControl;
class QNetworkAccessManager;

// The installation run after the user's confirmation: download the package and its signature,
// verify both and check the archive, and only then ask the running main program of this folder
// to close, install the package, tidy up and start the main program again. Whatever fails, the
// program folder is left as it was and a main program that was closed is started again.
class InstallRun : public QObject
{
    Q_OBJECT
public:
    enum class Step { Download, Verify, CloseMain, Install, Restart };
    Q_ENUM(Step)
    enum class Outcome { Success, DownloadFailed, SignatureInvalid, PackageRejected, CloseFailed, InstallFailed };
    Q_ENUM(Outcome)

    InstallRun(const UpdateSettings& settings, QNetworkAccessManager* network, QObject* parent = nullptr);
    ~InstallRun() override;

    void Start();
    bool IsRunning() const { return m_running; }
    // From the close request to the end: the run must not be interrupted.
    bool InCriticalPhase() const { return m_critical; }
    Outcome LastOutcome() const { return m_outcome; }
    QString ErrorText() const { return m_error; }
    // Stops a run that has not reached the close request yet (downloads are cancelled and removed).
    void Cancel();

signals:
    void StepStarted(InstallRun::Step step);
    void StepFinished(InstallRun::Step step, bool ok);
    void Progress(qint64 received, qint64 total);
    void Finished(InstallRun::Outcome outcome);

private:
    void StartDownload(const QUrl& url, const QString& path, void (InstallRun::*next)(bool));
    void OnPackageDownloaded(bool ok);
    void OnSignatureDownloaded(bool ok);
    void Verify();
    void OnMainClosed(bool ok);
    void Install();
    void End(Outcome outcome, const QString& error);
    void RemoveDownloads();

    QString PackagePath() const;
    QString SignaturePath() const;

    UpdateSettings m_settings;
    QNetworkAccessManager* m_network;
    FileDownload* m_download = nullptr;
    MainProgramControl* m_main = nullptr;
    QByteArray m_package;
    bool m_running = false;
    bool m_critical = false;
    bool m_mainClosed = false;
    Outcome m_outcome = Outcome::Success;
    QString m_error;
};
