#pragma once

#include "card/recentcards.h"

#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;
struct CardServices;

// The window's side of the recent cards: the fifteen items "Uno" ... "Quindici" of the submenu
// "Schede recenti" over the configuration lines 101 to 117, and the choice of an item.
class RecentCardsMenu {
public:
    // item(j): the submenu's item j (0 .. 14).
    RecentCardsMenu(CardServices& services, std::function<QAction*(int j)> item);

    // The save question for the card being left (the card commands').
    std::function<bool()> askToKeepChanges;

    RecentCards& Lists() { return m_lists; }
    // The paths the submenu shows now, in order.
    QStringList VisibleItems() const;

    void BuildRecentMenu();
    // The submenu rebuilt from the list as it is now, without the open card; runs whenever
    // the submenu opens, so that it follows every change of the list at once.
    void Refresh();
    // Keeps the submenu as the list stands whenever it or the menu holding it opens; with no
    // item to show it is greyed in that menu.
    void FollowMenu(QMenu* submenu);
    void TidyRecentList();
    // The card named by the path saved under a new name / just opened; the configuration
    // file is saved and the submenu rebuilt without the card itself.
    void AddRecentCard();
    void NoteOpenedCard();

    // Item j chosen: the card being left is offered for saving, then the open dialog asks for
    // the chosen card's master key.
    void ChooseRecent(int j);
    void OpenRecentCard();

    QString PathBeforeRecent;
    QString ChosenRecentPath;

private:
    QAction* Item(int j) const;
    void Show(const RecentCards::Menu& menu);
    void HideItemOf(const QString& path);

    CardServices& s_;
    std::function<QAction*(int j)> item_;
    RecentCards m_lists;
};
