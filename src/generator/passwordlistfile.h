#pragma once

#include <QString>
#include <QStringList>

// A saved list of generated passwords: plain text, one password per line ended by CR LF,
// Windows-1252, no header, whatever the extension. The file holds passwords in the clear, so
// it is created for its owner only (mode 0600) and written atomically.
class PasswordListFile {
public:
    static bool Write(const QString& path, const QStringList& passwords, QString* error = nullptr);
};
