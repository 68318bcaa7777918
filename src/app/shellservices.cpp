#include "app/shellservices.h"

#include "app/languagetable.h"
#include "foundation/clock.h"

QString ShellServices::Lingua(int row) const
{
    return language.Row(row);
}

QDateTime ShellServices::Now() const
{
    return clock ? clock->Now() : Clock::System().Now();
}
