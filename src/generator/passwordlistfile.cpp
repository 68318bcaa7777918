/*
 * Builds the whole list in memory, each password Windows-1252 encoded and ended by CR LF. It is
 * written in one atomic, owner-only write, then the buffer is wiped whatever the outcome.
 */
#include "generator/passwordlistfile.h"

#include "crypto/securebytes.h"
#include "foundation/atomicfile.h"
#include "foundation/cp1252codec.h"

bool PasswordListFile::Write(const QString& path, const QStringList& passwords, QString* error)
{
    QByteArray data;
    for (const QString& password : passwords)
        data += Cp1252Codec::Encode(password) + "\r\n";
    const bool ok = AtomicFile::Write(path, data, AtomicFile::Access::Private, error);
    SecureWipe(data);
    return ok;
}
