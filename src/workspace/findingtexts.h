/*
 * Supplies the fixed Italian texts of the finding, printing and viewer windows as inline
 * functions. Each call builds its QString, and three of them fill in numbers through arg.
 */
#pragma once

#include <QString>

// Texts of the finding and printing windows that the language table has no row for.
namespace FindingTexts {
inline QString NoAlphabetForPrint()
{
    return QStringLiteral("La stampa protetta richiede un alfabeto personale completo nella scheda");
}
inline QString UnreadablePasswords(int count)
{
    // The count replaces %1, so a count of 3 ends the text with ": 3".
    return QStringLiteral("Password non leggibili (ignorate): %1").arg(count);
}
inline QString SessionKeyFailed() { return QStringLiteral("La chiave di sessione non è leggibile: password non cercate"); }
inline QString IncompleteAlphabet()
{
    return QStringLiteral("L'alfabeto non è completo (62 simboli diversi): non è stato salvato");
}
// The same four-dash text that marks a missing expiry stamp in the records.
inline QString NoFile() { return QStringLiteral("----"); }
inline QString CardFileViewer() { return QStringLiteral("Contenuto cifrato della scheda (sola lettura)"); }
inline QString ViewerCut(qint64 shown, qint64 total)
{
    // The first argument fills %1 and the second fills %2, so the shown byte count comes before
    // the file size.
    return QStringLiteral("Mostrati i primi %1 byte di %2").arg(shown).arg(total);
}
inline QString FileProperties() { return QStringLiteral("Proprietà del file"); }
inline QString TempSites() { return QStringLiteral("Siti"); }
inline QString TempFiles() { return QStringLiteral("File"); }
inline QString TakePassword() { return QStringLiteral("Usa password"); }
inline QString TakeUserName() { return QStringLiteral("Usa nome utente"); }
} // namespace FindingTexts
