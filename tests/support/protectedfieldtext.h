#pragma once

#include "crypto/securebytes.h"
#include "foundation/cp1252codec.h"
#include "secureinput/ui/taklledit.h"

#include <QByteArray>
#include <QString>

// The password a protected field holds, read through its own API (tests only).
inline QString PasswordOf(TAklEdit* field)
{
    const SecureBytes bytes = field->Password();
    return Cp1252Codec::Decode(QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
}
