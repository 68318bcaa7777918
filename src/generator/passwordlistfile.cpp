#include "generator/passwordlistfile.h"

#include "app/cp1252codec.h"
#include "crypto/securebytes.h"

#include <QSaveFile>

bool PasswordListFile::Write(const QString& path, const QStringList& passwords, QString* error)
{
    QByteArray data;
    for (const QString& password : passwords)
        data += Cp1252Codec::Encode(password) + "\r\n";
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok) {
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ok = file.write(data) == data.size() && file.commit();
    }
    if (!ok && error)
        *error = file.errorString();
    SecureWipe(data);
    return ok;
}
