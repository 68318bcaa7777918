#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// Helpers shared by the fuzz targets.
namespace Fuzz {

// The input as bytes.
inline QByteArray Bytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// A private folder of this process for the files a target writes (created once, emptied at
// exit), with a trailing '/'.
QString Folder();

// Writes bytes to name in a fresh copy of Folder()/sub (the sub-folder is emptied first) and
// returns the sub-folder with a trailing '/'.
QString FreshFolderWith(const QString& sub, const QString& name, const QByteArray& bytes);

// Writes bytes to a file of Folder() and returns its path.
QString WriteFile(const QString& name, const QByteArray& bytes);

} // namespace Fuzz
