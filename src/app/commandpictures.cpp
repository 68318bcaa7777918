#include "app/commandpictures.h"

#include "app/imagelist.h"

#include <cstring>

namespace {

const QList<CommandPictures::Picture> kCommands = {
    // File
    {"Nuovascheda", "document-new"},
    {"Aprischeda", "document-open"},
    {"Chiudischeda", "media-eject"},
    {"Salvscheda", "document-save"},
    {"Salvaconnome", "document-save-as"},
    {"FilePrintSetup1", "printer"},
    {"FilePageSetup1", "document-properties"},
    {"Inchiaro", "document-print"},
    {"Protetto", "document-print-preview"},
    {"FileExit1", "system-log-out"},
    // Impostazioni
    {"Gruppo", "folder-new"},
    {"Sottogruppo", "list-add"},
    {"Modifica", "accessories-text-editor"},
    {"Cancella", "user-trash"},
    {"Inseriscipas", "contact-new"},
    {"Modipasw", "edit-find-replace"},
    {"Cancellapas", "process-stop"},
    {"Paswsel", "edit-select-all"},
    {"Tuttepas", "x-office-spreadsheet"},
    {"Nascondi", "emblem-unreadable"},
    {"Trovapas", "edit-find"},
    {"Clipbo", "edit-copy"},
    {"Userclipbo", "x-office-address-book"},
    {"Apriweb", "internet-web-browser"},
    {"Apriwebautologin", "go-jump"},
    {"Vediclipbo", "edit-paste"},
    {"Pulclipbo", "edit-clear"},
    // Scheda
    {"Riepilog", "x-office-document"},
    {"Parametri", "preferences-system"},
    {"Cambiamaster", "application-certificate"},
    {"Crealfa", "accessories-character-map"},
    {"Sicarc", "utilities-system-monitor"},
    {"Analipas", "system-search"},
    {"Visualizzatutte", "view-fullscreen"},
    {"Attive", "weather-clear"},
    {"Inscadenza", "dialog-warning"},
    {"Scadute", "dialog-error"},
    {"passwneutre", "appointment"},
    {"Bloccosche", "system-lock-screen"},
    {"Vedicifratura", "emblem-readonly"},
    // Strumenti
    {"Linguaggio", "preferences-desktop-locale"},
    {"Vorlex", "accessories-calculator"},
    {"Cifrafile", "package-x-generic"},
    {"Autocompo", "input-keyboard"},
    {"Backup", "drive-harddisk"},
    {"Opzioni", "preferences-desktop"},
    // Aiuto
    {"Contenuti", "help-browser"},
    {"Cercaperargomento", "folder-saved-search"},
    {"Iniziareconnorvella", "start-here"},
    {"Helponline", "dialog-information"},
    {"Homenorv", "go-home"},
    {"Notizieinrilievo", "emblem-important"},
    {"Chisiamo", "system-users"},
    {"Ilforum", "internet-group-chat"},
    {"Newscomunicati", "internet-news-reader"},
    {"Paginaggiorna", "software-update-available"},
    {"Paginadown", "go-down"},
    {"Norvupdator", "system-software-update"},
    {"Istituto1", "network-server"},
    {"Istituto2", "network-workgroup"},
    {"Cifratura", "network-wireless-encrypted"},
    {"Condizioniutilizzo", "text-x-generic"},
    {"About", "emblem-favorite"},
};

} // namespace

const QList<CommandPictures::Picture>& CommandPictures::Commands()
{
    return kCommands;
}

QString CommandPictures::IconOf(const char* command)
{
    for (const Picture& p : kCommands) {
        if (std::strcmp(p.command, command) == 0)
            return QString::fromLatin1(p.icon);
    }
    return {};
}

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
    return {IconOf("Attive"), IconOf("Inscadenza"), IconOf("Scadute"), IconOf("passwneutre")};
}

QString CommandPictures::ProgramPicture(int size)
{
    return ImageList::Path(size, "application-certificate");
}
