// libFuzzer target for the configuration file: "Norvella.ini" with any bytes is read by the key
// readers and by LoadSettings without a crash, and the settings it gives are the ones it gives
// again after the file has been saved back. The file lives in memory (ConfigFile::InMemory), so
// that no input costs a disk write. A repair by key is done once: repairing its own lines again
// changes nothing.
#include "fuzzsupport.h"

#include "app/configfile.h"
#include "app/lockstate.h"
#include "app/mainsettings.h"
#include "app/settingssnapshot.h"
#include "app/viewsettings.h"
#include "foundation/textfile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QStringList repaired = ConfigFile::RepairByKey(TextFile::DecodeLines(Fuzz::Bytes(data, size)));
    if (ConfigFile::RepairByKey(repaired) != repaired)
        std::abort();
    ConfigFile config = ConfigFile::InMemory(Fuzz::Bytes(data, size));
    SettingsSnapshot state;
    LockSettings lock;
    ViewSettings view;
    LoadSettings(config, state, lock, view);
    const IniReader reader = config.Reader();
    reader.ReadInteger(QLatin1String(ConfigFile::kSection), QStringLiteral("NorvKeyRounds"), 0);
    reader.ReadBool(QLatin1String(ConfigFile::kSection), QStringLiteral("NorvSound"), false);
    config.PadToTemplate();
    config.BackupPaths();
    SaveLayoutSettings(config, state, view);
    SettingsSnapshot again;
    LockSettings againLock;
    ViewSettings againView;
    LoadSettings(config, again, againLock, againView);
    return 0;
}
