#include "app/shellservices.h"

#include "app/languagetable.h"
#include "app/settingssnapshot.h"
#include "foundation/clock.h"

QString ShellServices::Lingua(int row) const
{
    return language.Row(row);
}

const SettingsSnapshot& ShellServices::Settings() const
{
    static const SettingsSnapshot defaults;
    return settings ? *settings : defaults;
}

QDateTime ShellServices::Now() const
{
    return clock ? clock->Now() : Clock::System().Now();
}
