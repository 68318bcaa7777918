#pragma once

#include <QString>

#include <optional>

class QIODevice;

// The permission bits an output of a file run gets: those of the file it comes from, never
// wider, and narrowed by the process's file-creation mask as any new file is.
namespace FileMode {

// The permission bits (rwx for owner, group, others) of the file at path; none when it cannot
// be looked at.
std::optional<unsigned> PermissionsOf(const QString& path);

// The process's file-creation mask, read without changing it (a change would race with the
// files other threads create); owner-only (077) when the system does not tell it.
unsigned CreationMask();

// The bits an output of a file with `from` gets: from's rwx bits less the creation mask.
unsigned OutputPermissions(unsigned from);

// Gives the open file behind device (a file device) the permission bits.
bool Apply(QIODevice& device, unsigned permissions);
// The same for the file at path, when its bits are not those already.
bool Apply(const QString& path, unsigned permissions);

} // namespace FileMode
