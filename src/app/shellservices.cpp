/*
 * Gives ShellServices its out-of-line members; each one falls back when its pointer is null:
 * Settings answers a static default snapshot and Now the system clock.
 */
#include "app/shellservices.h"

#include "app/languagetable.h"
#include "app/settingssnapshot.h"
#include "foundation/clock.h"
#include "services/siteopener.h"

QString ShellServices::Lingua(int row) const
{
    return language.Row(row);
}

void ShellServices::ShowFolder(const QString& folder, MessageBoxHost::Type type, const QString& notShown)
{
    MessageBoxHost& host = box;
    // tell copies type and notShown because the opener may call it after this returns; it holds
    // the box host only by reference.
    const auto tell = [&host, type, notShown] { host.Show(type, notShown, MessageBoxHost::Buttons::Ok); };
    if (!sites.OpenFolder(folder, tell))
        tell();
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
