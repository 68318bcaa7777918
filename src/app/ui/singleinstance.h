#pragma once

#include <QByteArray>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

#include <sys/types.h>

class QSocketNotifier;

// One running main program per user: a lock file marks the first instance and a local
// stream socket lets later starts talk to it. A line protocol, one command and one answer:
//   "raise" -> the first instance restores and raises its main window, answers "ok";
//   "where" -> answers the absolute path of the running executable;
//   "close" -> answers "ok", then closes the main window as the user would.
// The socket is a plain AF_UNIX one at SocketPath(name), where the update program's own client
// looks for it. Lock and socket live in the user's private folder (PrivateFolder()); a lock or a
// socket there that belongs to another user is never trusted: it is replaced, never obeyed.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // name: the channel name; empty takes DefaultName().
    explicit SingleInstance(const QString& name = QString(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // "Norvella-<uid>", or the value of NORVELLA_INSTANCE_NAME when set (tests use it to keep
    // their instances apart from each other and from a real one).
    static QString DefaultName();
    // In PrivateFolder(), or beside the name when it is an absolute path.
    static QString LockFilePath(const QString& name);
    // PrivateFolder() followed by the name, or the name itself when it is an absolute path.
    static QString SocketPath(const QString& name);

    // $XDG_RUNTIME_DIR when it is a folder of this user that no one else can enter; otherwise
    // the folder "norvella-<uid>" of the temporary folder, made with mode 0700 when missing and
    // used only when it is a real folder of this user with that mode. Empty when neither is.
    static QString PrivateFolder();
    // Who owns a path, as lstat says (tests plant another user's file through it); nullptr
    // restores the real lookup.
    using OwnerLookup = std::function<uid_t(const QByteArray& path, uid_t realOwner)>;
    static void SetOwnerLookup(OwnerLookup lookup);

    QString Name() const { return m_name; }

    // Takes the lock (recovering one left by a dead process) and starts listening.
    // True: this process is the first instance. False: another instance holds the lock.
    bool TryBecomeFirst();
    bool IsFirst() const { return m_first; }
    bool IsListening() const { return m_listenFd >= 0; }

    // Sends one command to the running instance and returns its answer without the line end;
    // an empty answer when nobody listens or the answer does not come in time.
    static QByteArray SendCommand(const QString& name, const QByteArray& command, int timeoutMs = 3000);

signals:
    void RaiseRequested();
    void CloseRequested();

private:
    bool Listen();
    void StopListening();
    void OnNewConnection();
    // The answer to one command line; sets close when the window is to close after it is sent.
    QByteArray Answer(const QByteArray& command, bool& close);

    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    int m_listenFd = -1;
    QByteArray m_socketPath;
    quint64 m_socketDevice = 0;  // the socket file we made, so only that one is removed
    quint64 m_socketInode = 0;
    QSocketNotifier* m_notifier = nullptr;
    bool m_first = false;
};
