#pragma once

#include "packageinstaller.h"
#include "updatesettings.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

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
    // Verify checks the signature alone; CheckContent the archive's entries against the program
    // folder, so a package that is signed but refused fails on its own row.
    enum class Step { Download, Verify, CheckContent, CloseMain, Install, Restart };
    Q_ENUM(Step)
    // The refusals the user can act on have outcomes of their own: a folder without its list of
    // installed files, a package not newer than the installed program, a program file the user
    // changed (ProblemFile() names it). A package refused for its content names the file it is
    // about, when the installer knows it, by RefusalCause() and ProblemFile().
    enum class Outcome { Success, DownloadFailed, SignatureInvalid, PackageRejected, NoInstalledList, NotNewer,
                         ProgramFileChanged, CloseFailed, InstallFailed, RestoreIncomplete };
    Q_ENUM(Outcome)

    InstallRun(const UpdateSettings& settings, QNetworkAccessManager* network, QObject* parent = nullptr);
    ~InstallRun() override;

    void Start();
    bool IsRunning() const { return m_running; }
    // From the close request to the end: the run must not be interrupted.
    bool InCriticalPhase() const { return m_critical; }
    Outcome LastOutcome() const { return m_outcome; }
    QString ErrorText() const { return m_error; }
    // After RestoreIncomplete: the folder where the replaced files that could not be put back are.
    QString KeptFilesFolder() const { return m_keptFolder; }
    // After Success: the files the user changed, left as they were (relative paths).
    QStringList KeptFiles() const { return m_kept; }
    // After a refusal: the file it is about, the name it clashes with, and the releases compared
    // (empty when not named).
    PackageInstaller::Cause RefusalCause() const { return m_cause; }
    QString ProblemFile() const { return m_problemFile; }
    QString OtherFile() const { return m_otherFile; }
    // After InstallFailed or RestoreIncomplete: the file that could not be written or moved
    // (ProblemFile(); empty for the program folder itself) and why.
    FileCause WriteCause() const { return m_writeCause; }
    QString WriteCauseDetail() const { return m_writeDetail; }
    QString PackageRelease() const { return m_packageRelease; }
    QString InstalledRelease() const { return m_installedRelease; }
    // Passed on to the installer (tests make a move fail with it).
    void SetBeforeMove(std::function<bool(const QString&)> hook) { m_beforeMove = std::move(hook); }
    // Stops a run that has not reached the close request yet (downloads are cancelled and removed).
    void Cancel();

signals:
    void StepStarted(InstallRun::Step step);
    void StepFinished(InstallRun::Step step, bool ok);
    void Progress(qint64 received, qint64 total);
    void Finished(InstallRun::Outcome outcome);

private:
    void StartDownload(const QUrl& url, const QString& path, qint64 maxBytes, void (InstallRun::*next)(bool));
    void OnPackageDownloaded(bool ok);
    void OnSignatureDownloaded(bool ok);
    void Verify();
    void OnMainClosed(bool ok);
    void Install();
    void End(Outcome outcome, const QString& error);
    // The outcome of a package the installer refused, with what the window tells of it.
    Outcome Refused(const PackageInstaller& installer);
    void KeepWriteFailure(const PackageInstaller& installer);
    void RemoveDownloads();

    QString PackagePath() const;
    PackageLimits Limits() const;
    QString SignaturePath() const;

    UpdateSettings m_settings;
    QNetworkAccessManager* m_network;
    FileDownload* m_download = nullptr;
    MainProgramControl* m_main = nullptr;
    bool m_running = false;
    bool m_critical = false;
    bool m_mainClosed = false;
    Outcome m_outcome = Outcome::Success;
    QString m_error;
    QString m_keptFolder;
    QStringList m_kept;
    PackageInstaller::Cause m_cause = PackageInstaller::Cause::None;
    QString m_problemFile;
    QString m_otherFile;
    FileCause m_writeCause = FileCause::None;
    QString m_writeDetail;
    QString m_packageRelease;
    QString m_installedRelease;
    std::function<bool(const QString&)> m_beforeMove;
};
