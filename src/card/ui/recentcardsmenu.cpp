#include "card/ui/recentcardsmenu.h"

#include "app/configfile.h"
#include "app/ui/mainactions.h"
#include "app/ui/tfrmmain.h"
#include "card/ui/cardactions.h"

#include <QAction>

RecentCardsMenu::RecentCardsMenu(TFrmMain& main) : m_main(main) {}

QAction* RecentCardsMenu::Item(int j) const
{
    const QStringList names = MainActions::RecentNames();
    return j >= 0 && j < names.size() ? m_main.Actions().Get(names[j]) : nullptr;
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
    ConfigFile& config = m_main.Config();
    config.PadToTemplate();
    Show(m_lists.BuildRecentMenu(config.ListConf));
}

void RecentCardsMenu::TidyRecentList()
{
    ConfigFile& config = m_main.Config();
    const QStringList before = config.ListConf;
    config.PadToTemplate();
    // Runs at every start: an unchanged list is not written again.
    if (m_lists.TidyRecentList(config.ListConf) && config.ListConf != before)
        config.Save();
}

void RecentCardsMenu::AddRecentCard()
{
    // Bookkeeping only: whatever happens here, the save it follows stays a success.
    ConfigFile& config = m_main.Config();
    config.PadToTemplate();
    const QString path = m_main.CardSt().Lab_path;
    Show(m_lists.AddRecentCard(config.ListConf, path));
    config.Save();
    HideItemOf(path);
}

void RecentCardsMenu::NoteOpenedCard()
{
    ConfigFile& config = m_main.Config();
    config.PadToTemplate();
    const QString path = m_main.CardSt().Lab_path;
    Show(m_lists.NoteOpenedCard(config.ListConf, path));
    config.Save();
    HideItemOf(path);
}

void RecentCardsMenu::ChooseRecent(int j)
{
    QAction* item = Item(j);
    if (!item)
        return;
    CardState& card = m_main.CardSt();
    PathBeforeRecent = card.Lab_path;
    card.Lab_mod = 2;
    card.Lab_path = item->data().toString();
    ChosenRecentPath = card.Lab_path;
    if (m_main.CardDirty() && !m_main.State().Lab_lok)
        OpenRecentCard();
    else
        m_main.ShowOpenDialog();
}

void RecentCardsMenu::OpenRecentCard()
{
    CardState& card = m_main.CardSt();
    // The card being left is saved to its own file when the user wants it.
    card.Lab_path = PathBeforeRecent;
    if (!m_main.CardCmds().AskToKeepChanges())
        return;
    card.Lab_path = ChosenRecentPath;
    m_main.ShowOpenDialog();
}
