/*
 * Keeps the texts the user sees as one constant table of identifier and UTF-8 literal pairs, and
 * looks them up by identifier through a hash built from that table on the first call. Text decodes
 * each literal once and keeps the resulting QStrings for the rest of the process. Each call
 * returns a QString by value, in which the caller fills placeholders such as %1 and %2 with
 * QString::arg. The table has no order to keep, and adding a text means adding an enumerator and a
 * row.
 */
#include "foundation/fixedtexts.h"

#include <QHash>

namespace {

using Id = FixedTexts::Id;

// One row of the table: an identifier paired with its literal. It is a plain aggregate, so the
// array below is filled from constants alone and runs no constructor.
struct Entry {
    Id id;
    // Points at a string literal with static storage, so the row never owns or frees it. A literal
    // holding an accented letter relies on the source being saved as UTF-8, because Text decodes
    // it with fromUtf8.
    const char* text; // UTF-8
};

// Rows may stand in any order, because lookup goes through the hash built in Text and not by
// position. An identifier should appear at most once: if it appears twice, the later row replaces
// the earlier one when the hash is filled, since QHash::insert overwrites. An identifier with no
// row gets an empty QString from Text. Placeholders stay exactly as written here, so a row that
// names %2 needs a caller that passes two arguments to arg.
const Entry kTexts[] = {
    {Id::NoDesktopSession,
     "Norvella richiede una sessione grafica del desktop (X11 o Wayland): nessuno schermo disponibile."},
    {Id::ReadOnlyProgramFolder,
     "Non è possibile scrivere nella cartella del programma %1: impostazioni e schede sono conservate in %2."},
    {Id::NotBuiltYet, "%1: questa funzione non è ancora disponibile; arriverà con una prossima versione."},
    {Id::HelpTitle, "Guida di Norvella"},
    {Id::SiteNotWeb, "\"%1\" non è un indirizzo web (http:// o https://)"},
    {Id::NoBrowser, "Impossibile avviare un browser web per aprire \"%1\""},
    {Id::EntryHasNoSite, "la voce non ha un sito"},
    {Id::PrintHoldsClearPasswords, "la stampa e un PDF conterranno le password in chiaro"},
    {Id::KeyRoundsAreAes, "Cicli di derivazione della chiave dalla Master Key: la derivazione usa AES qualunque sia il "
                          "cifrario della scheda (AES, Twofish o Blowfish)."},
    {Id::NoFileManager, "Impossibile aprire la cartella \"%1\": nessun gestore di file si è avviato."},
    {Id::KeystrokesNeedX11,
     "I tasti possono essere inviati solo ai programmi di una sessione X11 (anche con XWayland): qui non è "
     "disponibile uno schermo X."},
    {Id::NoXDisplay, "Qui non è disponibile uno schermo X."},
    {Id::XDisplayNotOpened, "Impossibile aprire lo schermo X."},
    {Id::NoXTest, "Il server X non offre l'estensione XTEST: impossibile inviare i tasti."},
    {Id::AutoTypeCaption, "Auto digitazione"},
    {Id::AutoTypeStopped, "L'auto digitazione è stata interrotta."},
    {Id::AutoTypeSpaceKey, "Impossibile digitare il tasto spazio: auto digitazione interrotta."},
    {Id::AutoTypeNoWindow,
     "Nessuna finestra intitolata \"%1\" è stata portata in primo piano: non è stato digitato nulla."},
    {Id::AutoTypeWindowLeft, "La finestra \"%1\" non è più quella attiva: auto digitazione interrotta."},
    {Id::AutoTypeBadPassword, "La password non è un testo valido: auto digitazione interrotta."},
    {Id::AutoTypeUntypable,
     "Il carattere %1 (%2) non si può digitare con questa tastiera: auto digitazione interrotta."},
    {Id::AutoTypeNumberTooLarge, "Il numero %1 del passo \"%2\" è troppo grande: auto digitazione interrotta."},
    {Id::AutoTypeTextLine, "riga di testo %1"},
    {Id::AutoTypeUserName, "nome utente"},
    {Id::AutoTypePassword, "password"},
    {Id::SoundModuleMissing, "impossibile caricare il modulo dei suoni: %1"},
    {Id::SoundModuleForeign, "il modulo dei suoni %1 non appartiene a questo programma"},
    {Id::ExpiryBeforeToday, "La data di scadenza %1 è già passata: scegliere oggi o una data futura."},
    {Id::GroupIconsAll, "Icone"},
    {Id::GroupIconsBuiltIn, "Di sistema"},
    {Id::GroupIconsUsed, "Impegnate"},
    {Id::GroupIconsFree, "Libere"},
    {Id::ClipboardValueGone, "Valore copiato non più negli appunti"},
    {Id::ClipboardImage, "[immagine]"},
    {Id::AlphabetMatrixWindow, "Matrice alfabeto personale"},
    {Id::PrintPreviewWindow, "Anteprima e stampa password"},
    {Id::FolderPickerWindow, "Selezionare la cartella da cifrare"},
    {Id::VirtualCharactersWindow, "Caratteri virtuali"},
    {Id::ChangesWindow, "Norvella modifiche"},
    {Id::CardLooksDamaged,
     "La scheda sembra danneggiata (%1): alcuni dati potrebbero essere persi o errati. Aprirla comunque? "
     "Nulla verrà riscritto nel file finché non la salvi."},
    {Id::CardDamageWhereGroup, "gruppo %1"},
    {Id::CardDamageWhereEntry, "voce %1"},
    {Id::CardDamageWhereFile, "struttura del file"},
    {Id::GeneratedListNotEncrypted,
     "Attenzione: il file della lista non è cifrato, le password vi sono scritte in chiaro."},
    {Id::GenerationFailed, "Impossibile generare la password con gli insiemi scelti: riprovare."},
    {Id::GeneratedListNotSaved, "Impossibile salvare la lista: %1"},
    {Id::GeneratorMade, "Generate"},
    {Id::GeneratorComplete, "Complete"},
    {Id::GeneratorIncomplete, "Incomplete"},
    {Id::GeneratorRatio, "Rapporto"},
    {Id::GeneratorLength, "Caratteri"},
    {Id::GeneratorSuggestion, "Suggerimento"},
    {Id::GeneratorChecked, "Controllate"},
    {Id::GeneratorFlagged, "Con vicini"},
    {Id::PrintNeedsAlphabet, "La stampa protetta richiede un alfabeto personale completo nella scheda."},
    {Id::SearchUnreadable, "Password non leggibili, escluse dalla ricerca: %1."},
    {Id::SessionKeyUnreadable, "La chiave di sessione non è leggibile: le password non sono state usate."},
    {Id::AlphabetIncomplete,
     "L'alfabeto non è completo (62 simboli tutti diversi): la scheda conserva l'alfabeto che aveva."},
    {Id::CardFileViewer, "Contenuto cifrato della scheda (sola lettura)"},
    {Id::CardFileViewerCut, "Mostrati i primi %1 byte di %2."},
    {Id::FileProperties, "Proprietà del file"},
    {Id::TempListSites, "SITO INTERNET"},
    {Id::TempListFiles, "PERCORSO FILE"},
    {Id::TempListUserName, "USERNAME"},
    {Id::AlphabetCreatedOn, "Creato:"},
    {Id::AlphabetExpiresOn, "Scade:"},
    {Id::AlphabetDaysLeft, "Rimasti:"},
    {Id::AlphabetValidity, "Validità:"},
    {Id::AlphabetElapsed, "Trascorsi:"},
    {Id::KeyFileHonest,
     "Un file chiave vale quanto la cartella in cui è custodito: chi ha il file al suo posto e questo "
     "programma ne legge la password. Tenerlo su un supporto o in una cartella solo propri."},
    {Id::KeyFileNotAccepted,
     "Un file chiave si apre solo dalla cartella e con il nome con cui è stato salvato: questo file è stato "
     "spostato o rinominato, è danneggiato oppure non è un file chiave."},
    {Id::KeyFileNotWritten, "Il file chiave non è stato scritto: %1"},
    {Id::DictionaryMissing,
     "Il dizionario %1 manca o non si legge: è stato considerato vuoto e la verifica è proseguita con gli altri."},
    {Id::DecoysNeedX11Window,
     "Le finestre del programma non sono finestre X11: i tasti di disturbo non tornerebbero al campo."},
    {Id::DecoysUnavailable, "Tasti di disturbo non disponibili: %1 La digitazione funziona comunque."},
    {Id::HelpPagesMissing,
     "Le pagine della guida non si trovano nella cartella %1: copiare di nuovo la cartella \"Aiuto\" accanto al "
     "programma."},
    {Id::HelpContents, "Sommario"},
    {Id::HelpSearch, "Cerca nelle pagine"},
    {Id::HelpNoResults, "Nessuna pagina contiene tutte queste parole."},
    {Id::BulletinReady, "Ready"},
    {Id::UpdateQuestionCaption, "Norvella Freeware Ver 4.0 Professional: Updator"},
    {Id::UpdaterMissing, "Il programma di aggiornamento %1 non si trova accanto a Norvella."},
    {Id::AboutEdition, "Norvella Freeware 4.0 professional"},
    {Id::AboutWhat, "Password manager"},
    {Id::AboutPortable, "Portable Version"},
    {Id::AboutMakers, "Il progetto Norvella\nSoftware libero, distribuito senza alcuna garanzia. 2009-%1"},
    {Id::AboutTeam, "Team"},
    {Id::AboutParts, "Le parti del programma e le librerie su cui è costruito:"},
    {Id::AboutLicences, "I testi delle licenze delle librerie si trovano nella cartella %1."},
    {Id::LockedToTheHours, "%1 Locked to the hours: %2"},
    {Id::PaperSize, "Formato della carta:"},
    {Id::SafetyChartHint,
     "Protezioni attive: anti-keylogger (AKL), anti-forza bruta (ABFA) e digitazione protetta (UMBRIX)"},
    {Id::SafetyBarOn, "sì"},
    {Id::SafetyBarOff, "no"},
    {Id::DesktopFolderNotMade, "Impossibile creare la cartella %1."},
    {Id::DesktopFileNotRemoved, "Impossibile eliminare il file %1."},
    {Id::DesktopProgramPath, "Il percorso del programma contiene caratteri che un file del desktop non può contenere."},
    {Id::DesktopTypeNotWritten, "I file del tipo non risultano scritti nelle cartelle del desktop."},
    {Id::DesktopRefusalSubtitle, "Norvella vuole modificare i tipi di file e i collegamenti del desktop"},
    {Id::DesktopRefusalAdvice,
     "Controllare di poter scrivere nelle cartelle ~/.local/share/applications, ~/.local/share/mime e "
     "~/.config/autostart (proprietario e permessi) e che il disco non sia pieno o in sola lettura.\n"
     "Poi ripetere l'operazione; il desktop può chiedere di uscire e rientrare nella sessione."},
    {Id::OptionsAbfaCardIndicator, "Indicatore anti-forza bruta acceso per le schede (solo l'indicatore)"},
    {Id::OptionsAbfaKeyFileIndicator, "Indicatore anti-forza bruta acceso per i file chiave (solo l'indicatore)"},
    {Id::OptionsClipboardValuesAlwaysCleared,
     "Alla chiusura i valori copiati da Norvella vengono sempre tolti dalla clipboard"},
    {Id::OptionsMasterKeyAlwaysEncrypted, "La master key in memoria è sempre cifrata"},
    {Id::OptionsSystemRandom, "Sorgente casuale del sistema"},
    {Id::OptionsSendToNone, "Il desktop di Linux non ha una cartella \"Invia a\": nessun collegamento viene scritto"},
    {Id::OptionsSourcePanel, "File scritti nelle cartelle del desktop:\n%1"},
    {Id::DesktopPlaceUnknown, "Il desktop non indica una cartella per questo collegamento: nulla è stato scritto."},
    {Id::ReportListDamaged, "Il file non è una lista di report valida (riga %1: %2). La lista mostrata non è cambiata."},
    {Id::ReportListEmptyLine, "riga vuota"},
    {Id::ReportListNoCaption, "dati prima del primo report"},
    {Id::ReportListUnreadable, "Impossibile leggere il file \"%1\": %2"},
    {Id::ReportListNotAFile, "non è un file"},
    {Id::ReportListNotWritten, "La lista di report non è stata salvata: %1"},
    {Id::ReportListLineBreak, "un testo contiene un a capo, che una lista di report non può contenere."},
    {Id::ReportListUnencodable, "il carattere \"%1\" non può essere scritto in una lista di report."},
    {Id::ReportListBadCaption, "un report ha un titolo che una lista di report non può contenere."},
    {Id::AutoTypeNoSite,
     "La voce non ha un sito web né il titolo di una finestra: non è stato aperto né digitato nulla."},
    {Id::AutoTypeEntryChanged,
     "La voce è stata cambiata o tolta durante l'auto digitazione: la password non è stata digitata."},
    {Id::AutoTypeDashInText,
     "La riga di testo %1 contiene il carattere \"-\", che separa i testi: l'auto digitazione la "
     "digiterebbe come due testi. Togliere il \"-\" o dividere la riga."},
    {Id::ReportListNotEncrypted,
     "Una lista di report non è cifrata: i suoi byte sono solo spostati di un valore fisso. Siti, testi e "
     "stringhe si leggono con poco sforzo; nomi utente e password non vi sono mai scritti."},
};

} // namespace

// Never fails. An id without a row yields the default-constructed, empty QString that QHash::value
// returns for a missing key, so callers cannot tell a missing row from an empty text.
QString FixedTexts::Text(Id id)
{
    // A function-local static, built by the immediately invoked lambda the first time any thread
    // calls Text. C++ runs that initialisation once even when threads call at the same moment, and
    // later calls only read the finished hash. The key is the enumerator's int value, so the
    // lookup below must cast id the same way.
    static const QHash<int, QString> texts = [] {
        QHash<int, QString> h;
        // Each literal is decoded from UTF-8 only here, so the whole cost of conversion falls on
        // the first lookup and later calls only hash an int.
        for (const Entry& e : kTexts)
            h.insert(static_cast<int>(e.id), QString::fromUtf8(e.text));
        return h;
    }();
    // Casts id exactly as the insert above does. For example, Text(Id::HelpContents) returns the
    // decoded literal of the HelpContents row.
    return texts.value(static_cast<int>(id));
}
