#pragma once

#include "foundation/filecause.h"

#include <QByteArray>
#include <QString>

// Reading a file the program did not write itself (its configuration, language packs, tips,
// dictionaries): only a plain file is opened (a FIFO would block the program, a device may
// never end, a folder has no bytes), without blocking, and no more than a bound is read.
namespace BoundedRead {

// What files of the program's own kinds are never larger than.
inline constexpr qint64 kDefaultMaxBytes = qint64(64) << 20;

// The whole file into out; false (out empty, why in error and cause) when it is missing, not a
// plain file, larger than maxBytes or unreadable.
bool Read(const QString& path, QByteArray& out, qint64 maxBytes = kDefaultMaxBytes, QString* error = nullptr,
          FileCause* cause = nullptr);

} // namespace BoundedRead
