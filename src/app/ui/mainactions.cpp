/*
 * Makes every main-window command once, as a QAction owned by the given object, from a fixed
 * catalogue plus fifteen hidden recent-card entries, and keeps them both by name and in catalogue
 * order. The menu bar and both tool bars are filled by looking these actions up by name, so one
 * object appears in several places and its enabled, checked and visible state is shared. The
 * constructor must run before any Get or Fill call, and every name listed in a menu or tool bar
 * has to be in the catalogue or among the recent names. A filter on the whole application can also
 * be installed so that enabled command shortcuts win over focused widgets' own bindings inside one
 * window.
 */
#include "app/ui/mainactions.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace {

using ActionSpec = MainActions::ActionSpec;

// Rows are read once, by the constructor, and their order becomes the order of All(). needsCard
// becomes the initial disabled state: for example {"Cancellapas", 21, 417, "Ctrl+N", true, false}
// starts disabled with Ctrl+N bound. Names must be unique, because a repeated name would be listed
// twice in All() while lookups by name find only the later action. "Gruppochiaro" and
// "Gruppoprotetto" reuse caption rows 10 and 11.
const QList<ActionSpec> kCatalogue = {
    // File
    {"Nuovascheda", 1, 87, "Ctrl+A", false, false},
    {"Aprischeda", 2, 88, "Ctrl+B", false, false},
    {"Chiudischeda", 4, 89, "Ctrl+C", true, false},
    {"Salvscheda", 5, 90, "", true, false},
    {"Salvaconnome", 6, -1, "", true, false},
    {"FilePrintSetup1", 7, -1, "Ctrl+F", false, false},
    {"FilePageSetup1", 8, -1, "Ctrl+G", false, false},
    {"Inchiaro", 10, -1, "", true, false},
    {"Protetto", 11, -1, "", true, false},
    {"FileExit1", 12, -1, "Ctrl+Shift+F11", false, false},
    // Printing of one group (tree popup menu)
    {"Gruppochiaro", 10, -1, "", true, false},
    {"Gruppoprotetto", 11, -1, "", true, false},
    // Impostazioni
    {"Gruppo", 15, 92, "Ctrl+H", true, false},
    {"Sottogruppo", 16, 93, "Ctrl+I", true, false},
    {"Modifica", 17, 94, "Ctrl+J", true, false},
    {"Cancella", 18, 95, "Ctrl+K", true, false},
    {"Inseriscipas", 19, 96, "Ctrl+L", true, false},
    {"Modipasw", 20, 97, "Ctrl+M", true, false},
    {"Cancellapas", 21, 417, "Ctrl+N", true, false},
    {"Paswsel", 23, 99, "", true, false},
    {"Tuttepas", 24, 100, "", true, false},
    {"Nascondi", 25, 101, "Ctrl+O", true, false},
    {"Trovapas", 26, 102, "Ctrl+P", true, false},
    {"Clipbo", 27, 103, "Ctrl+Q", true, false},
    {"Userclipbo", 28, 104, "Ctrl+R", true, false},
    {"Apriweb", 29, 105, "Ctrl+S", true, false},
    {"Apriwebautologin", 30, 106, "Ctrl+T", true, false},
    {"Vediclipbo", 31, 107, "Ctrl+U", true, false},
    {"Pulclipbo", 32, -1, "Ctrl+V", true, false},
    // Scheda
    {"Riepilog", 35, 110, "Ctrl+F2", true, false},
    {"Parametri", 36, 111, "Ctrl+F3", true, false},
    {"Cambiamaster", 37, 112, "", true, false},
    {"Crealfa", 38, 113, "Ctrl+F4", true, false},
    {"Sicarc", 39, 114, "Ctrl+F5", true, false},
    {"Analipas", 40, 115, "Ctrl+F6", true, false},
    {"Visualizzatutte", 41, 116, "Ctrl+F7", true, false},
    {"Attive", 43, 117, "", true, false},
    {"Inscadenza", 44, 118, "", true, false},
    {"Scadute", 45, 119, "", true, false},
    {"passwneutre", 200, 120, "", true, false},
    {"Bloccosche", 46, 121, "", true, false},
    {"Vedicifratura", 47, 122, "Ctrl+F8", true, false},
    // Strumenti
    {"Linguaggio", 50, 124, "Shift+F2", false, false},
    {"Vorlex", 51, -1, "Shift+F3", false, false},
    {"Cifrafile", 52, 126, "Shift+F4", false, false},
    {"Autocompo", 53, 127, "Shift+F5", false, false},
    {"Backup", 54, 128, "Shift+F6", false, false},
    {"Opzioni", 55, 129, "Shift+F7", false, false},
    // Visualizza
    {"Rigadistato", 58, -1, "Ctrl+Shift+F2", false, true},
    {"Pannellonorvella", 59, -1, "Ctrl+Shift+F3", false, true},
    {"Rigadiriepilogo", 60, -1, "Ctrl+Shift+F4", false, true},
    {"Barrapulsanti", 61, -1, "Ctrl+Shift+F5", false, true},
    {"Pannelloscheda", 62, -1, "Ctrl+Shift+F6", false, true},
    {"Grigliapas", 63, -1, "Ctrl+Shift+F7", false, true},
    // Aiuto
    {"Contenuti", 66, 131, "F1", false, false},
    {"Cercaperargomento", 67, 132, "F2", false, false},
    {"Iniziareconnorvella", 68, 133, "F3", false, false},
    {"Helponline", 69, 134, "F4", false, false},
    {"Homenorv", 71, 135, "", false, false},
    {"Notizieinrilievo", 72, 136, "", false, false},
    {"Chisiamo", 73, 137, "", false, false},
    {"Ilforum", 74, 138, "", false, false},
    {"Newscomunicati", 75, 139, "", false, false},
    {"Paginaggiorna", 77, 140, "", false, false},
    {"Paginadown", 78, 141, "", false, false},
    {"Norvupdator", 79, 142, "", false, false},
    {"Istituto1", 81, 143, "", false, false},
    {"Istituto2", 82, 144, "", false, false},
    {"Cifratura", 83, 145, "F5", false, false},
    {"Condizioniutilizzo", 84, 146, "F6", false, false},
    {"About", 85, 147, "F7", false, false},
};

// Fifteen names, in the order they are put in the recent-cards submenu; each becomes an enabled
// but hidden action.
const char* const kRecent[] = {"Uno", "Due", "Tre", "Quattro", "Cinque", "Sei", "Sette", "Otto",
                               "Nove", "Dieci", "Undici", "Dodici", "Tredici", "Quattordici", "Quindici"};

// The submenu gets no title here; both the menu and its menu-bar action get object names (name and
// name + "Item") so that each can be found by name.
QMenu* SubMenu(QMenu* parent, const char* name)
{
    QMenu* menu = parent->addMenu(QString());
    menu->setObjectName(QString::fromLatin1(name));
    menu->menuAction()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Item"));
    return menu;
}

}  // namespace

namespace {

// The keys that edit the text of a field: select all, copy, paste, cut, undo.
bool EditKeys(const QKeySequence& pressed)
{
    // Built once, on the first call; the matching is exact, so Ctrl+Shift+C is not taken for
    // Ctrl+C.
    static const QKeySequence kEditKeys[] = {
        QKeySequence(Qt::CTRL | Qt::Key_A),      QKeySequence(Qt::CTRL | Qt::Key_C),
        QKeySequence(Qt::CTRL | Qt::Key_V),      QKeySequence(Qt::CTRL | Qt::Key_X),
        QKeySequence(Qt::CTRL | Qt::Key_Z),      QKeySequence(Qt::SHIFT | Qt::Key_Insert),
        QKeySequence(Qt::CTRL | Qt::Key_Insert), QKeySequence(Qt::SHIFT | Qt::Key_Delete),
    };
    for (const QKeySequence& keys : kEditKeys)
        if (keys.matches(pressed) == QKeySequence::ExactMatch)
            return true;
    return false;
}

// A field whose text the user types and edits.
bool EditableText(const QObject* widget)
{
    // Only a QLineEdit that can be edited counts; in a read-only one, or in any other kind of
    // editor, an enabled command takes even these keys.
    const auto* line = qobject_cast<const QLineEdit*>(widget);
    return line && !line->isReadOnly();
}

// Lets a shortcut override pass when an enabled command owns the keys, so the command runs
// instead of the focused widget's own binding, in every widget of one window; in a text field
// the edit keys stay the field's.
class ShortcutsFirst : public QObject {
public:
    // The window is the parent, so the filter is deleted with it; the action list is held by
    // value, as it was at installation.
    ShortcutsFirst(QList<QAction*> actions, QWidget* window) : QObject(window), actions_(std::move(actions)), window_(window)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter sits on the application and sees every object's events, so anything that is
        // not a ShortcutOverride to a widget of this window passes through untouched, including
        // dialogs, which are windows of their own.
        if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType()
            || static_cast<QWidget*>(watched)->window() != window_)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        // The pressed keys become a one-chord sequence, so they can be compared with the commands'
        // shortcuts.
        const QKeySequence pressed(key->keyCombination());
        // Ctrl+C is also the shortcut of "Chiudischeda": in an editable line edit it still copies
        // the text, while over the tree or the grid it closes the card.
        if (EditableText(watched) && EditKeys(pressed))
            return QObject::eventFilter(watched, event);
        // Only each action's first shortcut is compared, and a disabled command is skipped, which
        // leaves the keys to the widget.
        for (const QAction* action : actions_) {
            if (action->isEnabled() && !action->shortcut().isEmpty()
                && action->shortcut().matches(pressed) == QKeySequence::ExactMatch) {
                // An ignored ShortcutOverride means the widget does not claim the keys, so Qt
                // hands them to the shortcut system; returning true keeps the widget from seeing
                // the event and accepting it.
                event->ignore();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QList<QAction*> actions_;
    QWidget* window_;
};

} // namespace

void MainActions::PutShortcutsFirst(QWidget* window) const
{
    // Each call adds one more filter to the application, owned by the window; since it is on the
    // application, widgets created later in the window are covered as well.
    qApp->installEventFilter(new ShortcutsFirst(m_ordered, window));
}

const QList<MainActions::ActionSpec>& MainActions::Catalogue()
{
    return kCatalogue;
}

QStringList MainActions::RecentNames()
{
    QStringList names;
    for (const char* n : kRecent)
        names << QString::fromLatin1(n);
    return names;
}

// Every action is parented to owner, which deletes them; this object holds only plain pointers, so
// it must not be used once owner is gone.
MainActions::MainActions(QObject* owner)
{
    auto add = [&](const QString& name, const char* keys, bool enabled, bool checkable) {
        auto* action = new QAction(owner);
        action->setObjectName(name);
        // An empty key string means no shortcut; PortableText parses "Ctrl+Shift+F11" the same way
        // in every locale.
        if (keys && *keys)
            action->setShortcut(QKeySequence(QString::fromLatin1(keys), QKeySequence::PortableText));
        action->setEnabled(enabled);
        action->setCheckable(checkable);
        m_byName.insert(name, action);
        m_ordered << action;
    };
    for (const ActionSpec& s : kCatalogue)
        add(QString::fromLatin1(s.name), s.keys, !s.needsCard, s.checkable);
    for (const QString& name : RecentNames()) {
        add(name, "", true, false);
        // Hidden until a recent card fills the entry; looked up again by name because the add
        // lambda returns nothing.
        m_byName.value(name)->setVisible(false);
    }
}

QAction* MainActions::Get(ActionId id) const
{
    // ActionName gives the catalogue name of a typed identifier; a missing one ends the program
    // here with its name in the message.
    QAction* action = m_byName.value(QString::fromLatin1(ActionName(id)), nullptr);
    if (!action)
        qFatal("No command named %s in the action catalogue", ActionName(id));
    return action;
}

QAction* MainActions::Get(const QString& name) const
{
    // Unknown names give nullptr, unlike the ActionId overload.
    return m_byName.value(name, nullptr);
}

void MainActions::BuildMenuBar(QMenuBar* bar) const
{
    // Top-level menus get only an object name; their titles are left empty here.
    auto top = [&](const char* name) {
        QMenu* menu = bar->addMenu(QString());
        menu->setObjectName(QString::fromLatin1(name));
        return menu;
    };
    // Any entry starting with '|' becomes a separator; every other entry is looked up by name.
    auto put = [&](QMenu* menu, std::initializer_list<const char*> names) {
        for (const char* n : names) {
            if (*n == '|')
                menu->addSeparator();
            else
                menu->addAction(Get(QString::fromLatin1(n)));
        }
    };

    QMenu* file = top("File1");
    put(file, {"Nuovascheda", "Aprischeda"});
    // The recent-cards submenu sits between "Aprischeda" and the first separator, and holds the
    // fifteen hidden entries in kRecent order.
    QMenu* recent = SubMenu(file, "Schederecenti1");
    for (const QString& name : RecentNames())
        recent->addAction(Get(name));
    put(file, {"|", "Chiudischeda", "Salvscheda", "Salvaconnome", "|", "FilePrintSetup1", "FilePageSetup1"});
    QMenu* print = SubMenu(file, "Stampascheda1");
    put(print, {"Inchiaro", "Protetto"});
    put(file, {"|", "FileExit1"});

    QMenu* settings = top("Impostazioni1");
    put(settings, {"Gruppo", "Sottogruppo", "Modifica", "Cancella", "|", "Inseriscipas", "Modipasw",
                   "Cancellapas"});
    QMenu* decode = SubMenu(settings, "Decodificapassword1");
    put(decode, {"Paswsel", "Tuttepas"});
    put(settings, {"Nascondi", "Trovapas", "|", "Clipbo", "Userclipbo", "Apriweb", "Apriwebautologin", "|",
                   "Vediclipbo", "Pulclipbo"});

    QMenu* card = top("Scheda1");
    put(card, {"Riepilog", "Parametri", "Cambiamaster", "Crealfa", "Sicarc", "Analipas", "|",
               "Visualizzatutte"});
    QMenu* expiry = SubMenu(card, "Scadenzepassword1");
    put(expiry, {"Attive", "Inscadenza", "Scadute", "passwneutre"});
    put(card, {"|", "Bloccosche", "Vedicifratura"});

    QMenu* tools = top("Strumenti1");
    put(tools, {"Linguaggio", "|", "Vorlex", "Cifrafile", "Autocompo", "Backup", "|", "Opzioni"});

    QMenu* view = top("Visualizza1");
    put(view, {"Rigadistato", "Pannellonorvella", "Rigadiriepilogo", "Barrapulsanti", "Pannelloscheda",
               "Grigliapas"});

    QMenu* help = top("Aiuto1");
    put(help, {"Contenuti", "Cercaperargomento", "Iniziareconnorvella", "Helponline", "|"});
    QMenu* site = SubMenu(help, "Norvellasitoweb1");
    put(site, {"Homenorv", "Notizieinrilievo", "Chisiamo", "Ilforum", "Newscomunicati"});
    // Nested two levels deep: Help, then the web-site submenu, then the updates submenu.
    QMenu* updates = SubMenu(site, "Aggiornamenti3");
    put(updates, {"Paginaggiorna", "Paginadown", "Norvupdator"});
    QMenu* partner = SubMenu(help, "Istituto3");
    put(partner, {"Istituto1", "Istituto2"});
    put(help, {"|", "Cifratura", "Condizioniutilizzo", "|", "About"});
}

void MainActions::FillToolBar1(QToolBar* bar) const
{
    // The same '|' convention as the menus; the buttons show the same QAction objects, so a
    // command disabled for lack of a card is disabled here too.
    for (const char* n : {"Nuovascheda", "Aprischeda", "Chiudischeda", "Salvscheda", "|", "Gruppo",
                          "Sottogruppo", "Modifica", "Cancella", "|", "Inseriscipas", "Modipasw", "Cancellapas",
                          "|", "Paswsel", "Tuttepas", "Nascondi", "|", "Trovapas", "|", "Clipbo", "Userclipbo",
                          "Vediclipbo"}) {
        if (*n == '|')
            bar->addSeparator();
        else
            bar->addAction(Get(QString::fromLatin1(n)));
    }
}

void MainActions::FillToolBar2(QToolBar* bar) const
{
    for (const char* n : {"Riepilog", "Parametri", "Cambiamaster", "Crealfa", "Sicarc", "Analipas",
                          "Visualizzatutte", "Bloccosche", "|", "Linguaggio", "Vorlex", "Cifrafile", "Autocompo",
                          "Backup", "Opzioni", "|", "Contenuti", "Cercaperargomento", "Iniziareconnorvella",
                          "Helponline"}) {
        if (*n == '|')
            bar->addSeparator();
        else
            bar->addAction(Get(QString::fromLatin1(n)));
    }
}
