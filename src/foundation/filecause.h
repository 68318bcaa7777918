#pragma once

#include <QString>

// Why a file could not be read or written: what a message names after the file.
enum class FileCause {
    None,             // nothing went wrong, or nothing more is known than the message says
    NotFound,
    PermissionDenied,
    ReadOnly,         // the file or its file system is read-only
    DiskFull,
    NotRegularFile,   // a folder, a FIFO, a device
    TooLarge,
    Damaged,          // not what the program wrote: a damaged file or not such a file at all
    Other,            // the system's own reason (kept in the detail)
};

namespace FileCauses {

// The cause of a failed system call's errno.
FileCause FromErrno(int error);

// The cause in Italian, for the user; empty for None.
QString Text(FileCause cause);

// "<file>: <cause>" to follow a message's row; empty when there is no cause. `other` is the
// system's reason, shown for Other.
QString Describe(const QString& file, FileCause cause, const QString& other = {});

} // namespace FileCauses
