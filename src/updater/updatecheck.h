#pragma once

#include "updatesettings.h"

#include <QDate>
#include <QObject>
#include <QString>

class FileDownload;
class QNetworkAccessManager;

// The check whether the server offers a package newer than the main executable: downloads the
// version file into "Downloads", reads its first line, deletes it and compares the release date
// with the date of the main executable's last write. Every failure means "no update".
class UpdateCheck : public QObject
{
    Q_OBJECT
public:
    struct Result
    {
        bool available = false;
        bool reachedServer = false;      // the server answered (even with an error status)
        QString executableDateText;      // "dd/MM/yyyy", or "00/00/000" without a main executable
        QString siteLine;                // first line of the version file, or "00/00/000"
        bool unreadableLine = false;     // the version file was read and its first line, not empty, is not a date
        QString error;                   // why the check ended without an update, for diagnostics
    };

    UpdateCheck(const UpdateSettings& settings, QNetworkAccessManager* network, QObject* parent = nullptr);

    void Start();
    // Stops a running check; its download leaves no file behind. Finished is not emitted.
    void Cancel();
    bool IsRunning() const { return m_running; }
    const Result& LastResult() const { return m_result; }

signals:
    void Progress(qint64 received, qint64 total);
    void Finished(bool available);

private:
    void OnDownloaded(bool ok);
    void Finish();

    UpdateSettings m_settings;
    QNetworkAccessManager* m_network;
    FileDownload* m_download = nullptr;
    QDate m_executableDate;
    Result m_result;
    bool m_running = false;
};
