#pragma once

#include "foundation/boundedread.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Plain-text files of lines (the configuration file and the other INI files): read as UTF-8,
// or as Windows-1252 where the bytes are not UTF-8; written as UTF-8 with CR LF line ends,
// atomically and readable by the owner only.
namespace TextFile {

// The file's lines (a leading byte-order mark dropped); ok is false when it cannot be read: it
// is missing, not a plain file or larger than maxBytes (see BoundedRead).
QStringList ReadLines(const QString& path, bool* ok = nullptr, qint64 maxBytes = BoundedRead::kDefaultMaxBytes);
// The lines of bytes as ReadLines reads them from a file.
QStringList DecodeLines(QByteArray data);
QByteArray Encode(const QStringList& lines);
bool WriteLines(const QString& path, const QStringList& lines, QString* error = nullptr);

} // namespace TextFile
