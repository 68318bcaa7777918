#pragma once

#include <QList>

// What the record grid shows.
enum class GridView {
    Group,     // the entries of one group (the only view that inserts, modifies and deletes)
    WholeCard, // every entry of the card
    Expiry,    // one expiry class
    Search,    // search hits
};

// The facts the record actions' enabling depends on.
struct GridSituation {
    bool cardShown = false;       // a card is open and not locked (the tree's cover is hidden)
    bool cardHasRecords = false;
    bool cardHasAlphabet = false; // a complete personal alphabet (the protected prints need it)
    bool treeNodeSelected = false;
    GridView view = GridView::Group;
    int rowCount = 0;
    bool rowSelected = false;
    bool decoded = false;         // clear passwords are shown in the grid
};

// Enabled state of the record actions of the main window, named as the actions.
struct ActionEnabling {
    bool Inseriscipas = false;
    bool Modipasw = false;
    bool Cancellapas = false;
    bool Paswsel = false;
    bool Tuttepas = false;
    bool Nascondi = false;
    bool Trovapas = false;
    bool Clipbo = false;
    bool Userclipbo = false;
    bool Apriweb = false;
    bool Apriwebautologin = false;
    bool Vediclipbo = false;
    bool Pulclipbo = false;
    bool Analipas = false;
    bool Visualizzatutte = false;
    bool Gruppochiaro = false;
    bool Gruppoprotetto = false;
    bool Inchiaro = false;
    bool Protetto = false;

    struct Member {
        const char* name;
        bool ActionEnabling::*flag;
    };
    // Every action with its flag, for setting the real actions by name.
    static const QList<Member>& Members();

    bool operator==(const ActionEnabling&) const = default;
};

// The enabling rules of the record and clipboard actions.
class PasswordActions {
public:
    static ActionEnabling Compute(const GridSituation& s);
};
