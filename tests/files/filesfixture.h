#pragma once

#include "crypto/securebytes.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <string_view>

// A folder of its own for each test, with small helpers to write and read its files.
struct FilesFolder {
    QTemporaryDir dir;

    QString Path(const QString& name) const { return dir.filePath(name); }

    static QByteArray Pattern(qint64 size)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        for (qint64 i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i * 131 + 7) & 0xFF);
        return bytes;
    }

    QString Write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(Path(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return {};
        return f.fileName();
    }

    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Every name in the folder, hidden ones too.
    QStringList Names() const
    {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
};

inline SecureBytes Password(std::string_view text)
{
    return ToSecure(AsBytes(text));
}
