#pragma once

#include <QByteArray>
#include <QLockFile>
#include <QString>

#include <functional>
#include <memory>

#include <sys/types.h>

// Keeps the update program to one running instance per user. A lock left by a process that no
// longer runs is taken over; a lock that belongs to another user is never trusted (it is removed
// and taken). The lock lives in the user's private folder (PrivateFolder()).
class SingleInstanceLock
{
public:
    // An empty path: no private folder could be found, and the program runs without a lock.
    explicit SingleInstanceLock(const QString& lockFilePath);
    ~SingleInstanceLock();

    // False when another running instance of this user holds the lock.
    bool TryAcquire();

    // $XDG_RUNTIME_DIR when it is a folder of this user that no one else can enter; otherwise
    // the folder "norvella-<uid>" of the temporary folder, made with mode 0700 when missing and
    // used only when it is a real folder of this user with that mode (the main program keeps its
    // single-instance socket in the same place). Empty when neither is.
    static QString PrivateFolder();
    // name itself when absolute, else PrivateFolder() followed by name; empty without a folder.
    static QString InPrivateFolder(const QString& name);
    // Whether path exists and belongs to this user.
    static bool OwnedByMe(const QString& path);

    // Who owns a path, as lstat says (tests plant another user's file through it); nullptr
    // restores the real lookup.
    using OwnerLookup = std::function<uid_t(const QByteArray& path, uid_t realOwner)>;
    static void SetOwnerLookup(OwnerLookup lookup);

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};
