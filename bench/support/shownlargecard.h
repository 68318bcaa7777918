#pragma once
// A large card shown in the real main window as the user meets one opened from its file.

#include "app/actionid.h"
#include "app/ui/tfrmmain.h"
#include "card/cardsession.h"
#include "workspace/ui/cardworkspace.h"
#include "workspace/ui/grouptreeview.h"

#include "programbench.h"

#include <QAction>
#include <QTest>
#include <QTreeWidgetItem>

namespace bench {

// Puts a card of `entries` entries in the main window with its first group shown, the commands a
// card opened from its file has on, and nothing left running.
inline void FillCard(TFrmMain& main, int entries)
{
    CardSession& session = main.Session();
    AddEntries(session, entries);
    main.RefreshCardViews();
    GroupTreeView* tree = main.Workspace().Tw2();
    if (QTreeWidgetItem* item = tree->ItemOf(1)) { // the first group, as a click shows it
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    }
    // A card opened from its file has these commands on; a new card gets them at its save.
    for (const ActionId id : {ActionId::Sicarc, ActionId::Trovapas, ActionId::Parametri})
        main.Action(id)->setEnabled(true);
    Settle(session);
}

} // namespace bench
