/*
 * Carries out the group dialog's work without its window. It builds the icon list with use counts
 * from the card's groups, cleans and compares group names, picks the action caption, and applies
 * the OK to the card's group model. Apply cleans the name before anything else and passes the
 * card's records on when a subgroup is added or a group is changed.
 */
#include "workspace/groupdialoglogic.h"

#include "app/languagetable.h"

GroupIconList GroupDialogLogic::FillGroupIcons(const GroupModel& groups, const LanguageTable& language)
{
    GroupIconList list;
    // Counts groups per icon, not distinct icons. Icons outside 0 to 97 and built-in icons are
    // never counted.
    QList<int> used(kIconCount, 0);
    for (int node = 0; node < groups.Count(); ++node) {
        const int icon = groups.ImageOf(node);
        if (icon >= 0 && icon < kIconCount && !IsBuiltInIcon(icon))
            ++used[icon];
    }
    list.items.reserve(kIconCount);
    for (int n = 0; n < kIconCount; ++n) {
        GroupIconItem item;
        item.index = n;
        item.builtIn = IsBuiltInIcon(n);
        if (item.builtIn) {
            // Built-in icons are never marked occupied and do not add to the occupied counter.
            item.text = QString::number(n) + QStringLiteral(" Norvella");
        } else {
            item.occupied = used.at(n) > 0;
            item.text = QString::number(n) + QLatin1Char(' ') + language.Row(item.occupied ? 452 : 451);
            // Two groups sharing icon 20 plus one group on icon 15 give an occupied count of 3, so
            // free is 83 - 3 = 80.
            list.occupied += used.at(n);
        }
        list.items.append(item);
    }
    list.free = kFreeIcons - list.occupied;
    return list;
}

QString GroupDialogLogic::CleanName(const QString& name)
{
    QString text;
    text.reserve(name.size());
    // TAB, CR and LF are removed anywhere in the name. Blanks are removed only at the start, so a
    // name that is a tab, two blanks and Home followed by a blank becomes Home followed by a
    // blank.
    for (QChar c : name)
        if (c != QLatin1Char('\t') && c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            text.append(c);
    qsizetype start = 0;
    while (start < text.size() && text.at(start) == QLatin1Char(' '))
        ++start;
    return text.mid(start);
}

QString GroupDialogLogic::FirstCapital(const QString& name)
{
    // Only the ASCII letters a to z are upper-cased; an accented first letter stays as it is.
    if (name.isEmpty() || name.at(0) < QLatin1Char('a') || name.at(0) > QLatin1Char('z'))
        return name;
    QString text = name;
    text[0] = text.at(0).toUpper();
    return text;
}

int GroupDialogLogic::SameNameNode(const GroupModel& groups, const QString& name)
{
    // Scans from the end, so the later of two equal names wins.
    for (int i = groups.Count() - 1; i >= 0; --i)
        if (groups.nodes.at(i).text == name)
            return i;
    return -1;
}

QString GroupDialogLogic::ActionText(Mode mode, const LanguageTable& language)
{
    switch (mode) {
    case Mode::NewGroup:
        return language.Row(441) + QLatin1Char(' ') + language.Row(442);
    case Mode::NewSubgroup:
        return language.Row(441) + QLatin1Char(' ') + language.Row(443);
    case Mode::Modify:
        break;
    }
    return language.Row(444) + QStringLiteral("...");
}

int GroupDialogLogic::Apply(Mode mode, int selectedNode, const QString& name, int icon, CardModel& card)
{
    const QString clean = CleanName(name);
    // A name made only of tabs, line breaks and blanks is refused before the card is touched.
    if (clean.isEmpty())
        return -1;
    GroupModel& groups = card.groups;
    switch (mode) {
    case Mode::NewGroup:
        // A new top-level group needs no selected node, and its result comes straight from
        // AddGroup.
        return groups.AddGroup(clean, icon);
    case Mode::NewSubgroup:
        if (!groups.IsValidNode(selectedNode) || groups.IsSearchGroup(selectedNode))
            return -1;
        return groups.AddSubgroup(selectedNode, clean, icon, card.records);
    case Mode::Modify:
        if (!groups.IsValidNode(selectedNode) || groups.IsSearchGroup(selectedNode))
            return -1;
        // A failed modify gives -1, so the caller keeps no node selected.
        return groups.ModifyGroup(selectedNode, clean, icon, card.records) ? selectedNode : -1;
    }
    return -1;
}
