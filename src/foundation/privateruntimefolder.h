#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

#include <sys/types.h>

// The folder of this user that no one else can enter, where both programs keep their
// single-instance locks and where the main program's channel listens. The main program and the
// update program find the channel through this one piece of code, so they always agree.
class PrivateRuntimeFolder
{
public:
    // $XDG_RUNTIME_DIR when it is a folder of this user that no one else can enter; otherwise
    // the folder "norvella-<uid>" of the temporary folder, made with mode 0700 when missing and
    // used only when it is a real folder of this user with that mode. Empty when neither is.
    static QString Path();
    // name itself when it is an absolute path, else Path() followed by name; empty without a
    // private folder (never a relative path).
    static QString Locate(const QString& name);

    // The main program's channel: "Norvella-<uid>", or the value of NORVELLA_INSTANCE_NAME when
    // set (tests use it to keep their instances apart from each other and from a real one).
    static QString DefaultChannelName();
    // Where the channel named name listens and where its lock file is; empty without a folder.
    static QString ChannelPath(const QString& name);
    static QString ChannelLockPath(const QString& name);

    // The one line both programs show when there is no private folder, naming the folders tried.
    static QString UnavailableText();

    // Whether path exists and belongs to this user (lstat: a link counts as itself).
    static bool OwnedByMe(const QByteArray& path);
    // Whether path is a real folder (no link) of this user with no rights for anyone else.
    static bool IsPrivate(const QByteArray& path);
    // A lock file at path that is not a regular file of this user was planted by someone else:
    // it does not count, and is removed.
    static void RemovePlantedLock(const QByteArray& path);

    // Who owns a path, as lstat says (tests plant another user's file through it); nullptr
    // restores the real lookup.
    using OwnerLookup = std::function<uid_t(const QByteArray& path, uid_t realOwner)>;
    static void SetOwnerLookup(OwnerLookup lookup);
};
