#pragma once

#include <QByteArray>
#include <QList>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QSocketNotifier;

// One running main program per user: a lock file marks the first instance and a local
// stream socket lets later starts talk to it. A line protocol, one command and one answer:
//   "raise" -> the first instance restores and raises its main window, answers "ok";
//   "where" -> answers the absolute path of the running executable;
//   "close" -> closes the main window as the user would (the card is closed, unsaved work asked
//              about); answers "closed" once the program is ending (the lock goes with the
//              process, after the answer) or "kept" when the user kept it open.
// The socket is a plain AF_UNIX one at SocketPath(name), where the update program's own client
// looks for it. Lock and socket live only in the user's private folder (PrivateRuntimeFolder,
// shared with the update program); a lock or a socket there that belongs to another user is
// never trusted: it is replaced, never obeyed.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // name: the channel name; empty takes DefaultName().
    explicit SingleInstance(const QString& name = QString(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // The lock file and the socket of a channel; empty without a private folder (never relative).
    static QString LockFilePath(const QString& name);
    static QString SocketPath(const QString& name);

    QString Name() const { return m_name; }

    enum class Start { First, Second, NoPrivateFolder };
    // Takes the lock (recovering one left by a dead process) and starts listening.
    // First: this process is the first instance. Second: another instance holds the lock.
    // NoPrivateFolder: there is nowhere safe for the lock; the program must not start.
    Start TryBecomeFirst();
    bool IsFirst() const { return m_first; }
    bool IsListening() const { return m_listenFd >= 0; }

    // Sends one command to the running instance and returns its answer without the line end;
    // an empty answer when nobody listens or the answer does not come in time.
    static QByteArray SendCommand(const QString& name, const QByteArray& command, int timeoutMs = 3000);

    // Answers the "close" requests that wait: "closed" when the program is ending, "kept" when
    // the user kept it open. Called by the program once the close has been decided.
    void AnswerClose(bool closing);

signals:
    void RaiseRequested();
    void CloseRequested();

private:
    bool Listen();
    void StopListening();
    void OnNewConnection();
    // The answer to one command line; none yet for "close" (AnswerClose gives it).
    std::optional<QByteArray> Answer(const QByteArray& command);

    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    int m_listenFd = -1;
    QByteArray m_socketPath;
    quint64 m_socketDevice = 0;  // the socket file we made, so only that one is removed
    quint64 m_socketInode = 0;
    QSocketNotifier* m_notifier = nullptr;
    QList<int> m_pendingClose;  // connections that asked "close" and wait for the outcome
    bool m_first = false;
};
