#pragma once

#include "packageinstaller.h"

#include <QObject>
#include <QString>

#include <functional>

class QThread;

// Finishes or undoes an install that was killed (PackageInstaller::Recover()) on a thread of its
// own, so that the window that says so stays painted and answers while thousands of files move
// back. The recovery itself is the installer's: the folder comes out wholly old or wholly new,
// and one killed half-way is taken up again by the next start.
class InstallRecovery : public QObject
{
    Q_OBJECT
public:
    explicit InstallRecovery(const QString& programFolder, QObject* parent = nullptr);
    // Waits for a recovery that still runs: it is never left half-way by this program.
    ~InstallRecovery() override;

    // Whether the folder holds what a killed install left (reads only names).
    bool Pending() const;
    // Starts the recovery; Finished comes once it has ended, on this object's thread.
    void Start();
    bool IsRunning() const { return m_thread != nullptr; }

    PackageInstaller::Recovery Result() const { return m_result; }
    // After Incomplete: the folder that keeps the files that could not be put back, and why.
    QString KeptFilesFolder() const { return m_keptFolder; }
    QString ErrorText() const { return m_error; }

    // Passed on to the installer; it is called on the recovery's thread (tests hold it there).
    void SetCheckpoint(std::function<void(const QString& point)> hook) { m_checkpoint = std::move(hook); }

signals:
    void Finished(PackageInstaller::Recovery result);

private:
    void OnThreadFinished();

    QString m_folder;
    QThread* m_thread = nullptr;
    std::function<void(const QString&)> m_checkpoint;
    // Written by the recovery's thread before it ends, read after.
    PackageInstaller::Recovery m_result = PackageInstaller::Recovery::Nothing;
    QString m_keptFolder;
    QString m_error;
};
