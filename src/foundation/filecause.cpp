/*
 * Maps a failed system call's errno onto a FileCause, turns a cause into the user's text, and
 * joins that text to a file name for a message's detail row. None and Other have no text of their
 * own, so Describe gives an empty result for them unless the caller passes a reason.
 */
#include "foundation/filecause.h"

#include "foundation/fixedtexts.h"

#include <QDir>

#include <cerrno>

namespace FileCauses {

FileCause FromErrno(int error)
{
    switch (error) {
    case 0:
        return FileCause::None;
    // ENOTDIR counts as not found: a part of the path that is not a folder means the named file
    // cannot be there.
    case ENOENT:
    case ENOTDIR:
        return FileCause::NotFound;
    case EACCES:
    case EPERM:
        return FileCause::PermissionDenied;
    case EROFS:
        return FileCause::ReadOnly;
    case ENOSPC:
    case EDQUOT:
        return FileCause::DiskFull;
    case EISDIR:
    case ENXIO:
    case ENODEV:
        return FileCause::NotRegularFile;
    case EFBIG:
    case EOVERFLOW:
        return FileCause::TooLarge;
    // Any errno not listed here, including a negative one, becomes Other; the caller keeps the
    // system's reason to pass to Describe.
    default:
        return FileCause::Other;
    }
}

QString Text(FileCause cause)
{
    using Id = FixedTexts::Id;
    switch (cause) {
    case FileCause::None:
    case FileCause::Other:
        return {};
    case FileCause::NotFound:
        return FixedTexts::Text(Id::FileCauseNotFound);
    case FileCause::PermissionDenied:
        return FixedTexts::Text(Id::FileCausePermissionDenied);
    case FileCause::ReadOnly:
        return FixedTexts::Text(Id::FileCauseReadOnly);
    case FileCause::DiskFull:
        return FixedTexts::Text(Id::FileCauseDiskFull);
    case FileCause::NotRegularFile:
        return FixedTexts::Text(Id::FileCauseNotRegularFile);
    case FileCause::TooLarge:
        return FixedTexts::Text(Id::FileCauseTooLarge);
    case FileCause::Damaged:
        return FixedTexts::Text(Id::FileCauseDamaged);
    }
    // Reached only for a value outside the enumerators, such as one cast from an int.
    return {};
}

QString Describe(const QString& file, FileCause cause, const QString& other)
{
    // For Other, the caller's reason stands in place of a fixed text. For example,
    // Describe("/a/b", Other, "I/O error") gives "/a/b: I/O error", and with an empty reason it
    // gives an empty string.
    const QString why = cause == FileCause::Other ? other : Text(cause);
    if (why.isEmpty())
        return {};
    return file.isEmpty() ? why : QDir::toNativeSeparators(file) + QStringLiteral(": ") + why;
}

} // namespace FileCauses
