/*
 * Answers the card services' queries: texts come from the shell, and whether the card is dirty is
 * the session's unsaved work measured against freshly built new-card groups.
 */
#include "card/ui/cardservices.h"

#include "app/languagetable.h"
#include "card/cardsession.h"

QString CardServices::Lingua(int row) const
{
    return shell.Lingua(row);
}

GroupModel CardServices::NewCardGroups() const
{
    QStringList names;
    // Rows 150 to 163 inclusive give the fourteen default group captions.
    for (int row = 150; row <= 163; ++row)
        names << Lingua(row);
    return GroupModel::NewCard(names);
}

bool CardServices::CardDirty() const
{
    return session.HasUnsavedWork(NewCardGroups());
}

bool CardServices::OffersSave() const
{
    return CardDirty() || (session.State().Lab_Opcl && ActionEnabled(ActionId::Salvscheda));
}
