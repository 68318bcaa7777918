#pragma once

#include "foundation/filecause.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <functional>

class QIODevice;

// Every file the program writes goes through here: the bytes go to a temporary file in the same
// folder, are flushed to disk, and the temporary file is renamed over the old one, so a failed or
// interrupted write leaves the previous file as it was. The folder is synced after the rename.
// A path that is a symbolic link writes the link's target and keeps the link. The temporary file
// is ".<name>.norvella-XXXXXX"; one that an interrupted write of the same file left behind is
// removed by the next write that succeeds.
// An existing file its owner may read and write keeps its mode; one the user made read-only
// (its owner may read it, not write it) is not replaced: the write is refused with the cause ReadOnly (files written ReadOnly excepted,
// which the program itself makes read-only).
namespace AtomicFile {

enum class Access {
    Private,  // 0600: anything that may hold user data (cards, settings, key files, lists)
    Public,   // 0644: program files meant to be read by others (shortcuts)
    ReadOnly, // 0444: files the program writes once and never changes (the folder picture)
};

// Writes bytes over path. On failure returns false with the reason in error and its cause in
// cause (when given).
bool Write(const QString& path, const char* data, qint64 size, Access access, QString* error = nullptr,
           FileCause* cause = nullptr);
inline bool Write(const QString& path, const QByteArray& bytes, Access access, QString* error = nullptr,
                  FileCause* cause = nullptr)
{
    return Write(path, bytes.constData(), bytes.size(), access, error, cause);
}

// What a write does in the folder once the file is in place. Both sync the folder. Sweep also
// removes what interrupted writes of that file left there, which takes a look at every name in
// the folder; SyncOnly leaves that to the caller, who writes many files into one folder and
// looks once for all of them with RemoveStrays.
enum class Tidy { Sweep, SyncOnly };

// Streams the new content through writer (which returns false, or throws, to give up); the
// file is replaced only when the writer succeeded and everything reached the disk.
bool Stream(const QString& path, Access access, const std::function<bool(QIODevice&)>& writer,
            QString* error = nullptr, FileCause* cause = nullptr, Tidy tidy = Tidy::Sweep);

// Removes from folder what interrupted writes of the files named in targets (names without a
// folder, as TargetOf gives them) left there: one look at the folder, whatever their number.
// Only plain files of this user with the temporary name of one of those files go.
void RemoveStrays(const QString& folder, const QSet<QString>& targets);

// A write in two steps, for a caller that must see several new files complete before any of them
// replaces its old one (a restore that is all or nothing): Open() makes the temporary file,
// Device() takes the bytes, Finish() flushes them to disk, Commit() renames the file over the
// target. A staged file that is never committed is removed when it goes out of scope.
class Staged {
public:
    Staged(const QString& path, Access access);
    ~Staged();
    Staged(const Staged&) = delete;
    Staged& operator=(const Staged&) = delete;

    bool Open(QString* error = nullptr);
    QIODevice& Device();
    // With sync false the bytes are only handed to the system: a caller staging many files
    // flushes them all at once with SyncFileSystem() before it commits them.
    bool Finish(QString* error = nullptr, bool sync = true);
    // With tidy false the folder is neither synced nor cleared of stray temporary files: the
    // caller syncs each folder once after the last commit.
    bool Commit(QString* error = nullptr, bool tidy = true);
    // The file that Commit() replaces (path, or where its symbolic links lead).
    QString Target() const;
    // Why the last step failed; None while none has.
    FileCause Cause() const;

private:
    struct State;
    State* state_;
};

// The file a write of path replaces: path itself, or the file its symbolic links lead to.
QString TargetOf(const QString& path);

// Whether name (no folder) is a temporary file of a write of the file named target (no folder).
bool IsTemporaryOf(const QString& name, const QString& target);

// Flushes every file of the file system that holds folder to disk (one call for many files).
bool SyncFileSystem(const QString& folder);

// Flushes a folder's entries to disk (after a rename into it). False when the folder cannot be
// opened or synced.
bool SyncFolder(const QString& folder);

} // namespace AtomicFile
