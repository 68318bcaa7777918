#pragma once

#include "app/actionid.h"

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;
class QObject;
class QToolBar;
class QWidget;

// Every command of the main window as one QAction, named after the command; the menu bar,
// the two tool bars and the tray menus all show these same objects, so a command behaves
// the same from every place.
class MainActions {
public:
    struct ActionSpec {
        const char* name;
        int captionRow;      // language row of the caption, -1: none of its own
        int hintRow;         // language row of the hint, -1: none
        const char* keys;    // shortcut in portable text form, "" for none
        bool needsCard;      // disabled until a card is open
        bool checkable;
    };
    // The catalogue, in menu order.
    static const QList<ActionSpec>& Catalogue();

    explicit MainActions(QObject* owner);

    QAction* Get(const QString& name) const;
    // The command of a typed identifier; one the catalogue lacks is a programming error that
    // ends the program at once, never a silent skip.
    QAction* Get(ActionId id) const;
    QAction* operator[](const char* name) const { return Get(QString::fromLatin1(name)); }
    const QList<QAction*>& All() const { return m_ordered; }

    // The fifteen recent-card actions "Uno" to "Quindici", hidden until filled.
    static QStringList RecentNames();

    // The commands' shortcuts act the same wherever the keyboard is in `window`: a widget's own
    // bindings for the same keys (an item view's copy and select-all) give way to an enabled
    // command. In a text field (the tool bar's search box) the keys that edit its text stay
    // its own: Ctrl+A, Ctrl+C, Ctrl+V, Ctrl+X, Ctrl+Z, Shift+Insert, Ctrl+Insert, Shift+Delete.
    void PutShortcutsFirst(QWidget* window) const;

    // Builds the six menus of the main menu bar (sub-menus carry object names too).
    void BuildMenuBar(QMenuBar* bar) const;
    void FillToolBar1(QToolBar* bar) const;
    void FillToolBar2(QToolBar* bar) const;

private:
    QHash<QString, QAction*> m_byName;
    QList<QAction*> m_ordered;
};
