#pragma once

#include "app/bulletin.h"

#include <QDate>
#include <QElapsedTimer>
#include <QString>
#include <QUrl>

#include <functional>

class WebFetcher;

// The start-up check of the project's server: the bulletin first (shown as plain text, tagged
// new for four days from the date on its first line), then, only when the bulletin was fetched
// and dated, the version file; a release later than the program's own file offers to start the
// update program. Runs asynchronously, within one time limit for both files; any failure ends
// it quietly, except a version file whose first line is not a date, which is said to be
// unreadable. Nothing fetched is written to disk or run.
class UpdateNotice {
public:
    struct Hooks {
        std::function<void(const QString& text)> showBulletin;  // Memo4
        std::function<void(Bulletin::Tag tag)> showTag;         // Lab_new
        std::function<bool()> askUpdate;                        // the question; true on OK
        std::function<void()> startUpdater;                     // NorvupdatorExecute
        std::function<void(const QString& line)> versionUnreadable; // the version file's first line is not a date
        std::function<void()> finished;                         // the check has ended, whatever its outcome
        std::function<QDate()> today;                           // the system date when empty
    };

    UpdateNotice(WebFetcher& fetcher, QUrl server, QDate programDate, Hooks hooks, int timeLimitMs = 20000);

    void Start();
    bool Running() const { return running_; }
    // The first line of the version file, as last read (Lab_sito).
    QString VersionLine() const { return versionLine_; }

private:
    void OnBulletin(const QByteArray& body);
    void OnVersion(const QByteArray& body);
    void Finish();
    int TimeLeft() const;

    WebFetcher& fetcher_;
    QUrl server_;
    QDate programDate_;
    Hooks hooks_;
    int timeLimitMs_;
    QElapsedTimer clock_;
    bool running_ = false;
    QString versionLine_;
};
