/*
 * Maps each main-window command to a name in the program's icon set through one fixed table, and
 * builds the icon lists for the option buttons, the expiry buttons and the program's own picture.
 * Commands() exposes the table and IconOf() searches it. ExpiryButtons() is built from IconOf(),
 * so the expiry buttons always show the same pictures as their matching commands. ProgramPicture()
 * passes the requested size and an icon name to ImageList::Path.
 */
#include "app/commandpictures.h"

#include "app/imagelist.h"


namespace {

// The entries are grouped by menu, and that order has no effect on lookups. If an ActionId
// appeared twice, IconOf would return the icon of its first entry. The icon names are string
// literals, so the const char* pointers stay valid for the whole program run.
const QList<CommandPictures::Picture> kCommands = {
    // File
    {ActionId::Nuovascheda, "document-new"},
    {ActionId::Aprischeda, "document-open"},
    {ActionId::Chiudischeda, "media-eject"},
    {ActionId::Salvscheda, "document-save"},
    {ActionId::Salvaconnome, "document-save-as"},
    {ActionId::FilePrintSetup1, "printer"},
    {ActionId::FilePageSetup1, "document-properties"},
    {ActionId::Inchiaro, "document-print"},
    {ActionId::Protetto, "document-print-preview"},
    {ActionId::FileExit1, "system-log-out"},
    // Impostazioni
    {ActionId::Gruppo, "folder-new"},
    {ActionId::Sottogruppo, "list-add"},
    {ActionId::Modifica, "accessories-text-editor"},
    {ActionId::Cancella, "user-trash"},
    {ActionId::Inseriscipas, "contact-new"},
    {ActionId::Modipasw, "edit-find-replace"},
    {ActionId::Cancellapas, "process-stop"},
    {ActionId::Paswsel, "edit-select-all"},
    {ActionId::Tuttepas, "x-office-spreadsheet"},
    {ActionId::Nascondi, "emblem-unreadable"},
    {ActionId::Trovapas, "edit-find"},
    {ActionId::Clipbo, "edit-copy"},
    {ActionId::Userclipbo, "x-office-address-book"},
    {ActionId::Apriweb, "internet-web-browser"},
    {ActionId::Apriwebautologin, "go-jump"},
    {ActionId::Vediclipbo, "edit-paste"},
    {ActionId::Pulclipbo, "edit-clear"},
    // Scheda
    {ActionId::Riepilog, "x-office-document"},
    {ActionId::Parametri, "preferences-system"},
    {ActionId::Cambiamaster, "application-certificate"},
    {ActionId::Crealfa, "accessories-character-map"},
    {ActionId::Sicarc, "utilities-system-monitor"},
    {ActionId::Analipas, "system-search"},
    {ActionId::Visualizzatutte, "view-fullscreen"},
    {ActionId::Attive, "weather-clear"},
    {ActionId::Inscadenza, "dialog-warning"},
    {ActionId::Scadute, "dialog-error"},
    {ActionId::passwneutre, "appointment"},
    {ActionId::Bloccosche, "system-lock-screen"},
    {ActionId::Vedicifratura, "emblem-readonly"},
    // Strumenti
    {ActionId::Linguaggio, "preferences-desktop-locale"},
    {ActionId::Vorlex, "accessories-calculator"},
    {ActionId::Cifrafile, "package-x-generic"},
    {ActionId::Autocompo, "input-keyboard"},
    {ActionId::Backup, "drive-harddisk"},
    {ActionId::Opzioni, "preferences-desktop"},
    // Aiuto
    {ActionId::Contenuti, "help-browser"},
    {ActionId::Cercaperargomento, "folder-saved-search"},
    {ActionId::Iniziareconnorvella, "start-here"},
    {ActionId::Helponline, "dialog-information"},
    {ActionId::Homenorv, "go-home"},
    {ActionId::Notizieinrilievo, "emblem-important"},
    {ActionId::Chisiamo, "system-users"},
    {ActionId::Ilforum, "internet-group-chat"},
    {ActionId::Newscomunicati, "internet-news-reader"},
    {ActionId::Paginaggiorna, "software-update-available"},
    {ActionId::Paginadown, "go-down"},
    {ActionId::Norvupdator, "system-software-update"},
    {ActionId::Istituto1, "network-server"},
    {ActionId::Istituto2, "network-workgroup"},
    {ActionId::Cifratura, "network-wireless-encrypted"},
    {ActionId::Condizioniutilizzo, "text-x-generic"},
    {ActionId::About, "emblem-favorite"},
};

} // namespace

const QList<CommandPictures::Picture>& CommandPictures::Commands()
{
    // Returns a reference to the static table itself rather than a copy, so it stays valid as long
    // as the program runs.
    return kCommands;
}

QString CommandPictures::IconOf(ActionId command)
{
    // This is a linear scan over about seventy entries, and the first match wins.
    for (const Picture& p : kCommands) {
        if (p.command == command)
            return QString::fromLatin1(p.icon);
    }
    // An ActionId that is not in the table, such as a command added later without an entry here,
    // gets an empty QString.
    return {};
}

// Position i of the returned list is the icon of option button i, so reordering the list moves the
// icons between buttons.
QStringList CommandPictures::OptionButtons()
{
    // Security, encryption, key rounds, protected typing, passwords in memory, memory,
    // compression, extensions, interface, dictionaries.
    return {QStringLiteral("emblem-system"),       QStringLiteral("network-wireless-encrypted"),
            QStringLiteral("view-refresh"),        QStringLiteral("preferences-desktop-keyboard-shortcuts"),
            QStringLiteral("media-flash"),         QStringLiteral("media-floppy"),
            QStringLiteral("package-x-generic"),   QStringLiteral("application-x-executable"),
            QStringLiteral("preferences-desktop-theme"), QStringLiteral("font-x-generic")};
}

QStringList CommandPictures::ExpiryButtons()
{
    // For example, IconOf(Attive) gives "weather-clear" for the first button. If a command lost
    // its table entry, its slot would hold an empty string, but the list would still have four
    // items.
    return {IconOf(ActionId::Attive), IconOf(ActionId::Inscadenza), IconOf(ActionId::Scadute),
            IconOf(ActionId::passwneutre)};
}

QString CommandPictures::ProgramPicture(int size)
{
    // The size is not checked here before it is handed to ImageList::Path. The same icon name is
    // used for the Cambiamaster command.
    return ImageList::Path(size, "application-certificate");
}
