/*
 * Holds the fixed table that ties each main-window caption or hint to a row of the active language
 * table, and turns that table into the list of texts to apply. Entries is built once. Each entry
 * names a control, says whether it is the caption or the hint, and gives either a row number or,
 * with row -1, fixed text. ApplyLanguage fills the language-pack panel fields and then walks the
 * entries in order, reading each row from the table's List_lingua. When a row lies past the end of
 * the table, it resets the table to the built-in Italian rows and stops. The caller then gets only
 * the texts resolved before that point.
 */
#include "app/languagerowmap.h"

#include "app/languagetable.h"

namespace {

using P = LanguageRowMap::Property;
using E = LanguageRowMap::Entry;

// C and H build entries that take their text from a row, so FixedText stays null; they differ only
// in the property they set.
constexpr E C(const char* control, int row) { return {control, P::Caption, row, nullptr}; }
constexpr E H(const char* control, int row) { return {control, P::Hint, row, nullptr}; }

} // namespace

const QList<LanguageRowMap::Entry>& LanguageRowMap::Entries()
{
    // Order matters: ApplyLanguage returns texts in this order and stops at the first row the
    // table lacks. Entries before that row are applied and later ones are not. A control may
    // appear twice, once for its caption and once for its hint. Several controls may also share
    // one row: rows 72 to 76 serve the menu-bar, popup and tray entries alike.
    static const QList<Entry> entries{
        // Main menu headings.
        C("MenuFile", 0), C("MenuImpostazioni", 14), C("MenuScheda", 34), C("MenuStrumenti", 49),
        C("MenuVisualizza", 57), C("MenuAiuto", 65),
        // Menu-bar entries with a caption of their own.
        C("MenuSchedeRecenti", 3), C("MenuStampaScheda", 9), C("MenuInChiaro", 10), C("MenuProtetto", 11),
        C("MenuChiudiSessione", 12), C("MenuModificaGruppo", 17), C("MenuDecodificaPassword", 22),
        C("MenuSostituisciPassword", 25), C("MenuVediClipboard", 31), C("MenuScadenzePassword", 42),
        C("MenuSitoWeb", 70), C("MenuHomeNorvella", 71), C("MenuNotizieInRilievo", 72), C("MenuChiSiamo", 73),
        C("MenuForum", 74), C("MenuNewsComunicati", 75), C("MenuAggiornamenti", 76), C("MenuIstituto1", 80),
        C("MenuIstituto2", 82),
        // Actions: caption and hint.
        C("Nuovascheda", 1), H("Nuovascheda", 87), C("Aprischeda", 2), H("Aprischeda", 88),
        C("Chiudischeda", 4), H("Chiudischeda", 89), C("Salvscheda", 5), H("Salvscheda", 90),
        C("Salvaconnome", 6), C("FilePrintSetup1", 7), C("FilePageSetup1", 8), C("Gruppochiaro", 10),
        C("Gruppoprotetto", 11), C("Gruppo", 15), H("Gruppo", 92), C("Sottogruppo", 16), H("Sottogruppo", 93),
        C("Modifica", 17), H("Modifica", 94), C("Cancella", 18), H("Cancella", 95),
        C("Inseriscipas", 19), H("Inseriscipas", 96), C("Modipasw", 20), H("Modipasw", 97),
        C("Cancellapas", 21), H("Cancellapas", 417), C("Paswsel", 23), H("Paswsel", 99),
        C("Tuttepas", 24), H("Tuttepas", 100), H("Nascondi", 101), C("Trovapas", 26), H("Trovapas", 102),
        C("Clipbo", 27), H("Clipbo", 103), C("Userclipbo", 28), H("Userclipbo", 104),
        C("Apriweb", 29), H("Apriweb", 105), C("Apriwebautologin", 30), H("Apriwebautologin", 106),
        C("Vediclipbo", 31), H("Vediclipbo", 107), C("Pulclipbo", 32),
        C("Riepilog", 35), H("Riepilog", 110), C("Parametri", 36), H("Parametri", 111),
        C("Cambiamaster", 37), H("Cambiamaster", 112), C("Crealfa", 38), H("Crealfa", 113),
        C("Sicarc", 39), H("Sicarc", 114), C("Analipas", 40), H("Analipas", 115),
        C("Visualizzatutte", 41), H("Visualizzatutte", 116), C("Attive", 43), H("Attive", 117),
        C("Inscadenza", 44), H("Inscadenza", 118), C("Scadute", 45), H("Scadute", 119),
        C("passwneutre", 200), H("passwneutre", 120), C("Bloccosche", 46), H("Bloccosche", 121),
        C("Vedicifratura", 47), H("Vedicifratura", 122), C("Linguaggio", 50), H("Linguaggio", 124),
        C("Vorlex", 51), {"Vorlex", P::Hint, -1, "Norvella Vorlex Algorithm"},
        C("Cifrafile", 52), H("Cifrafile", 126), C("Autocompo", 53), H("Autocompo", 127),
        C("Backup", 54), H("Backup", 128), C("Opzioni", 55), H("Opzioni", 129),
        C("Rigadistato", 58), C("Pannellonorvella", 59), C("Rigadiriepilogo", 60), C("Barrapulsanti", 61),
        C("Pannelloscheda", 62), C("Grigliapas", 63),
        C("Contenuti", 66), H("Contenuti", 131), C("Cercaperargomento", 67), H("Cercaperargomento", 132),
        C("Iniziareconnorvella", 68), H("Iniziareconnorvella", 133), C("Helponline", 69), H("Helponline", 134),
        H("Homenorv", 135), H("Notizieinrilievo", 136), H("Chisiamo", 137), H("Ilforum", 138),
        H("Newscomunicati", 139), C("Paginaggiorna", 77), H("Paginaggiorna", 140),
        C("Paginadown", 78), H("Paginadown", 141), C("Norvupdator", 79), H("Norvupdator", 142),
        C("Cifratura", 83), H("Cifratura", 145), C("Condizioniutilizzo", 84), H("Condizioniutilizzo", 146),
        C("About", 85), H("About", 147), H("Istituto1", 143), H("Istituto2", 144),
        // Menu item, grid columns 1 to 6.
        C("Gruppo1", 205), C("Lv_pas.Column1", 166), C("Lv_pas.Column2", 167), C("Lv_pas.Column3", 168),
        C("Lv_pas.Column4", 169), C("Lv_pas.Column5", 170), C("Lv_pas.Column6", 171),
        // Record popup and tray menus.
        C("PopStampascheda1", 174), C("PopDecodificapassword1", 175), C("PopScadenzepassword1", 176),
        C("PopNorvellasitoweb1", 181), C("PopNorvellasitoweb2", 181), C("PopIstituto1", 182),
        C("PopIstituto2", 182), C("PopVisualizza1", 183),
        C("Notizieinrilievo1", 72), C("Notizieinrilievo2", 72), C("Chisiamoilteam1", 73), C("Chisiamoilteam2", 73),
        C("IlforumNorvella1", 74), C("IlforumNorvella2", 74), C("Newsecomunicati1", 75), C("Newsecomunicati2", 75),
        C("Aggiornamenti1", 76), C("Aggiornamenti2", 76), C("Istitutoweb1", 81), C("Istitutoweb2", 82),
        // Card panel and program panel.
        C("Gb1", 186), C("Gb2", 196), C("lab_scatti", 197), C("lab_scain", 198), C("lab_scadu", 199),
        C("Lab_scaneu", 200), C("Lab_tip", 211), C("Gb_op", 212),
        H("Sbtipdown", 213), H("Sbtipup", 214), H("SbNorv", 215), H("Sbcifra", 216), H("Sbcicli", 217),
        H("SbPaswmem", 218), H("Sbmemsic", 219), H("Sbcomp", 220), H("SbEsten", 221), H("SbInter", 222),
        H("Sbdizio", 223), C("Gb_bol", 224),
    };
    return entries;
}

LanguageRowMap::Application LanguageRowMap::ApplyLanguage(LanguageTable& table, int packCount)
{
    // The pack panel fields are filled before the walk, so they are present even when the walk
    // falls back early.
    Application app;
    app.Lab_pack = table.Lab_lang + QStringLiteral(" language packs is active");
    app.gbpack = QStringLiteral("Norvella Language packs: ") + QString::number(packCount);
    // The pack panel shows only when the active language is not the built-in one; it is reset
    // below if a fallback happens.
    app.Pantip = table.Lab_lang != QString::fromLatin1(LanguageTable::kItalian);
    for (const Entry& e : Entries()) {
        QString value;
        // Row -1 means the same fixed text in every language, as with the Vorlex hint.
        if (e.Row < 0) {
            value = QString::fromLatin1(e.FixedText);
        } else if (e.Row < table.List_lingua.size()) {
            value = table.List_lingua.at(e.Row);
        } else {
            // With a table of 60 rows, the first five menu headings (rows 0 to 57) resolve, and
            // "MenuAiuto" at row 65 triggers this branch. Five texts are returned. The table
            // passed in is changed in place: its language becomes Italiano and its rows become the
            // built-in copy, so later reads through it see Italian.
            table.Lab_lang = QString::fromLatin1(LanguageTable::kItalian);
            table.List_lingua = table.List_ita;
            app.Pantip = false;
            app.FellBack = true;
            return app;
        }
        // The control name is stored as Latin-1 text alongside the property and the resolved
        // value.
        app.Texts.append({QString::fromLatin1(e.Control), e.What, value});
    }
    return app;
}
