#pragma once

#include "card/cardmodel.h"

#include <QList>
#include <QString>

class LanguageTable;

// One item of the group dialog's icon list.
struct GroupIconItem {
    int index = 0;
    QString text; // "n Norvella", "n Libera" or "n Impegnata"
    bool builtIn = false;
    bool occupied = false;
};

struct GroupIconList {
    QList<GroupIconItem> items; // icons 0 to 97
    int occupied = 0;           // Lab_occup: groups using a free icon (one per group)
    int free = 0;               // Lab_resto
};

// The group dialog without its window: the icon list, the name rules and the OK.
class GroupDialogLogic {
public:
    enum class Mode { NewGroup = 0, NewSubgroup = 1, Modify = 2 };
    static constexpr int kIconCount = 98;   // icons 0 to 97
    static constexpr int kDefaultIcon = 97; // the root's icon, offered for a new group
    static constexpr int kFreeIcons = 83;   // the free counter starts from this

    static GroupIconList FillGroupIcons(const GroupModel& groups, const LanguageTable& language);
    static bool IsBuiltInIcon(int icon) { return icon < 13 || icon == kDefaultIcon; }

    // A group name the card can hold: TAB, CR and LF removed, leading blanks dropped.
    static QString CleanName(const QString& name);
    // The first character upper-cased when it is a letter a to z.
    static QString FirstCapital(const QString& name);
    // The last node in tree order whose text equals name exactly; -1 when none.
    static int SameNameNode(const GroupModel& groups, const QString& name);
    // "Inserimento Gruppo", "Inserimento Sottogruppo" or "Modifica...".
    static QString ActionText(Mode mode, const LanguageTable& language);

    // The OK: applies the mode to the card (renumbering the records as needed) and returns the
    // node to select afterwards, or -1 when nothing was done (empty name, no selected node for a
    // subgroup or a modify, or the search-result group).
    static int Apply(Mode mode, int selectedNode, const QString& name, int icon, CardModel& card);
};
