/*
 * Decides which record and clipboard actions of the main window are enabled from a snapshot of the
 * grid's situation. The Members table pairs each action name with a pointer to its flag, so
 * callers can set the real actions by looping over the names.
 */
#include "workspace/passwordactions.h"

const QList<ActionEnabling::Member>& ActionEnabling::Members()
{
    // Built once on first call; the names must match the main window's action names exactly for
    // the loop over them to reach the right action.
    static const QList<Member> members{
        {"Inseriscipas", &ActionEnabling::Inseriscipas},
        {"Modipasw", &ActionEnabling::Modipasw},
        {"Cancellapas", &ActionEnabling::Cancellapas},
        {"Paswsel", &ActionEnabling::Paswsel},
        {"Tuttepas", &ActionEnabling::Tuttepas},
        {"Nascondi", &ActionEnabling::Nascondi},
        {"Trovapas", &ActionEnabling::Trovapas},
        {"Clipbo", &ActionEnabling::Clipbo},
        {"Userclipbo", &ActionEnabling::Userclipbo},
        {"Apriweb", &ActionEnabling::Apriweb},
        {"Apriwebautologin", &ActionEnabling::Apriwebautologin},
        {"Vediclipbo", &ActionEnabling::Vediclipbo},
        {"Pulclipbo", &ActionEnabling::Pulclipbo},
        {"Analipas", &ActionEnabling::Analipas},
        {"Visualizzatutte", &ActionEnabling::Visualizzatutte},
        {"Gruppochiaro", &ActionEnabling::Gruppochiaro},
        {"Gruppoprotetto", &ActionEnabling::Gruppoprotetto},
        {"Inchiaro", &ActionEnabling::Inchiaro},
        {"Protetto", &ActionEnabling::Protetto},
    };
    return members;
}

ActionEnabling PasswordActions::Compute(const GridSituation& s)
{
    ActionEnabling e;
    // With no card shown, or with the card locked, every action stays disabled.
    if (!s.cardShown)
        return e;
    // A stale selection in an empty grid does not count as a selected row.
    const bool row = s.rowSelected && s.rowCount > 0;
    const bool group = s.view == GridView::Group;

    e.Trovapas = row || s.cardHasRecords;
    e.Clipbo = e.Userclipbo = e.Apriweb = e.Apriwebautologin = row;
    e.Vediclipbo = e.Pulclipbo = e.Paswsel = e.Analipas = row;

    switch (s.view) {
    case GridView::Group:
        // In a group view, all-passwords needs a selected row and at least two rows.
        e.Tuttepas = row && s.rowCount > 1;
        break;
    case GridView::WholeCard:
        e.Tuttepas = s.rowCount > 0; // even for a single record
        break;
    case GridView::Expiry:
    case GridView::Search:
        e.Tuttepas = s.rowCount > 1;
        break;
    }

    // Modifying and deleting happen only in a group view, where the row's group is known.
    e.Modipasw = e.Cancellapas = row && group;
    // Inserting needs a group view and a selected tree node, but no selected row.
    e.Inseriscipas = group && s.treeNodeSelected;
    e.Nascondi = s.decoded && s.rowCount > 0;
    e.Visualizzatutte = s.cardHasRecords;
    e.Gruppochiaro = e.Gruppoprotetto = s.rowCount > 0;
    // The whole card prints once it holds entries; protected, through its alphabet.
    e.Inchiaro = s.cardHasRecords;
    e.Protetto = s.cardHasRecords && s.cardHasAlphabet;
    return e;
}
