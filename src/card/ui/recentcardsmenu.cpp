#include "card/ui/recentcardsmenu.h"

#include "app/configfile.h"
#include "card/cardsession.h"
#include "card/ui/cardservices.h"

#include <QAction>
#include <QMenu>

RecentCardsMenu::RecentCardsMenu(CardServices& services, std::function<QAction*(int j)> item)
    : s_(services), item_(std::move(item))
{
}

QAction* RecentCardsMenu::Item(int j) const
{
    return j >= 0 && j < RecentCards::kSlots && item_ ? item_(j) : nullptr;
}

QStringList RecentCardsMenu::VisibleItems() const
{
    QStringList paths;
    for (int j = 0; j < RecentCards::kSlots; ++j) {
        if (QAction* item = Item(j); item && item->isVisible())
            paths << item->data().toString();
    }
    return paths;
}

void RecentCardsMenu::Show(const RecentCards::Menu& menu)
{
    if (!menu.rebuilt)
        return;
    for (int j = 0; j < RecentCards::kSlots; ++j)
        Item(j)->setVisible(false);
    for (int j = 0; j < menu.items.size() && j < RecentCards::kSlots; ++j) {
        QAction* item = Item(j);
        item->setData(menu.items[j]);
        // The caption is the path; "&" would otherwise mark a mnemonic.
        item->setText(QString(menu.items[j]).replace(QLatin1Char('&'), QStringLiteral("&&")));
        item->setVisible(true);
    }
}

void RecentCardsMenu::HideItemOf(const QString& path)
{
    for (int j = 0; j < RecentCards::kSlots; ++j) {
        QAction* item = Item(j);
        if (item->isVisible() && item->data().toString() == path)
            item->setVisible(false);
    }
}

void RecentCardsMenu::BuildRecentMenu()
{
    ConfigFile& config = s_.shell.config;
    config.PadToTemplate();
    Show(m_lists.BuildRecentMenu(config.ListConf));
}

void RecentCardsMenu::Refresh()
{
    BuildRecentMenu();
    if (s_.session.HasCard())
        HideItemOf(s_.session.State().Lab_path);
}

void RecentCardsMenu::FollowMenu(QMenu* submenu)
{
    QObject::connect(submenu, &QMenu::aboutToShow, submenu, [this] { Refresh(); });
    // The menu that holds the submenu brings it up to date as it opens, before the pointer
    // reaches it: a submenu with nothing to show is not offered, since Qt would pop it up as a
    // window of no size that takes the pointer and the keys (and, left behind, keeps the
    // submenu from opening again).
    auto* holder = qobject_cast<QMenu*>(submenu->parentWidget());
    if (!holder)
        return;
    QObject::connect(holder, &QMenu::aboutToShow, submenu, [this, submenu] {
        if (submenu->isVisible())
            submenu->hide();
        Refresh();
        submenu->menuAction()->setEnabled(!VisibleItems().isEmpty());
    });
}

void RecentCardsMenu::TidyRecentList()
{
    ConfigFile& config = s_.shell.config;
    const QStringList before = config.ListConf;
    config.PadToTemplate();
    // Runs at every start: an unchanged list is not written again.
    if (m_lists.TidyRecentList(config.ListConf) && config.ListConf != before)
        config.Save();
}

void RecentCardsMenu::AddRecentCard()
{
    // Bookkeeping only: whatever happens here, the save it follows stays a success.
    ConfigFile& config = s_.shell.config;
    config.PadToTemplate();
    const QString path = s_.session.State().Lab_path;
    Show(m_lists.AddRecentCard(config.ListConf, path));
    config.Save();
    HideItemOf(path);
}

void RecentCardsMenu::NoteOpenedCard()
{
    ConfigFile& config = s_.shell.config;
    config.PadToTemplate();
    const QString path = s_.session.State().Lab_path;
    Show(m_lists.NoteOpenedCard(config.ListConf, path));
    config.Save();
    HideItemOf(path);
}

void RecentCardsMenu::ChooseRecent(int j)
{
    QAction* item = Item(j);
    if (!item)
        return;
    CardState& card = s_.session.State();
    PathBeforeRecent = card.Lab_path;
    card.Lab_mod = CardMode::FromFile;
    card.Lab_path = item->data().toString();
    ChosenRecentPath = card.Lab_path;
    if (s_.OffersSave() && !s_.session.IsLocked())
        OpenRecentCard();
    else if (s_.showOpenDialog)
        s_.showOpenDialog(0);
}

void RecentCardsMenu::OpenRecentCard()
{
    CardState& card = s_.session.State();
    // The card being left is saved to its own file when the user wants it.
    card.Lab_path = PathBeforeRecent;
    if (askToKeepChanges && !askToKeepChanges())
        return;
    card.Lab_path = ChosenRecentPath;
    if (s_.showOpenDialog)
        s_.showOpenDialog(0);
}
