#pragma once

#include "app/listviewitem.h"

#include <QByteArray>
#include <QList>
#include <QString>

// `ReportListFile`: the report lists of the recipe window (".lst"). Windows-1252 lines, each
// ended by CR LF, stored through the encoded stream; per report a caption line, "@" and its image
// index, then one TAB line per sub-item (site, texts each followed by "-", auto-typing string).
// No user name or password is ever written. The offset of the encoded stream hides nothing: it
// only keeps the file from being read in a text editor.
namespace ReportListFile {

inline constexpr const char* kExtension = "lst";
inline constexpr const char* kDefaultName = "Listastringhe";
inline constexpr int kReportImage = 67;

// The plain lines of the reports as one block of bytes (before the encoded stream). False, with
// the reason in error, when a text cannot be held by the format: a character outside
// Windows-1252, a line break, or a caption that would read back as another kind of line.
bool Encode(const QList<ListViewItem>& reports, QByteArray* plain, QString* error = nullptr);

// The reports of plain bytes (after the encoded stream). CR LF, LF or CR end a line. A file
// with an empty line, or with a TAB or "@" line before its first caption, is refused (false,
// reason in error) and out is left as it was.
bool Parse(const QByteArray& plain, QList<ListViewItem>* out, QString* error = nullptr);

// No list of recipes comes near this size: a larger file is refused before it is read.
inline constexpr qint64 kMaxFileBytes = qint64(16) << 20;

// Reads a list file into out; on any failure (also a file larger than maxBytes, or anything but
// a plain file) out is left as it was and error says why.
bool Load(const QString& path, QList<ListViewItem>* out, QString* error = nullptr, qint64 maxBytes = kMaxFileBytes);
// Writes the reports atomically; an empty list writes nothing (and succeeds).
bool Save(const QString& path, const QList<ListViewItem>& reports, QString* error = nullptr);

// Whether two paths name the same list file (links and "." resolved; case-sensitive).
bool SameFile(const QString& a, const QString& b);

} // namespace ReportListFile
