#pragma once

#include <QString>

// The generator's own texts that the language table has no row for.
namespace GeneratorTexts {
// The save dialog of a password list: the file is written in the clear.
inline QString ListNotEncrypted()
{
    return QStringLiteral("Attenzione: il file della lista non è cifrato, le password vi sono scritte in chiaro.");
}
// No attempt of a routine filled the length.
inline QString GenerationFailed()
{
    return QStringLiteral("Impossibile generare la password con gli insiemi scelti: riprovare");
}
// Saving the list failed.
inline QString ListNotSaved(const QString& reason)
{
    return QStringLiteral("Impossibile salvare la lista: %1").arg(reason);
}
} // namespace GeneratorTexts
