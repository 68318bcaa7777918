#include "files/filewindowsettings.h"

#include "app/configfile.h"
#include "foundation/inireader.h"

namespace {

QString Section()
{
    return QString::fromLatin1(ConfigFile::kSection);
}

QString TrueFalse(bool on)
{
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

FileWindowSettings FileWindowSettings::Read(const IniReader& ini)
{
    const QString s = Section();
    FileWindowSettings f;
    f.dictionary = ini.ReadInteger(s, QStringLiteral("NorvPasswordictionaryActive"), 0);
    f.cipher = ini.ReadInteger(s, QStringLiteral("NorvCifraEncryptDecryptAlgorithm"), 0);
    if (f.cipher < 0 || f.cipher > 2)
        f.cipher = 0;
    f.protectAllowed = ini.ReadBool(s, QStringLiteral("NorvUmbrixAlgorithmControl"), true);
    f.protectActive = f.protectAllowed && ini.ReadBool(s, QStringLiteral("NorvCifraUmbrixAlgorithmActive"), true);
    f.levelSetting = ini.ReadInteger(s, QStringLiteral("NorvCompressionLevelAlgorithm"), 0);
    f.packLimitKb = ini.ReadInteger(s, QStringLiteral("NorvFileSizeCompression"), 7000);
    f.associated = ini.ReadBool(s, QStringLiteral("NorvExstensionShellpopupmenu1"), false);
    f.temporaryList = ini.ReadBool(s, QStringLiteral("NorvFilePasswordListTemporary"), true);
    f.randomPassword = ini.ReadBool(s, QStringLiteral("NorvCompressionRandomPassword"), true);
    f.askPassword = ini.ReadBool(s, QStringLiteral("NorvCompressionPasswordFile"), true);
    return f;
}

void FileWindowSettings::Save(ConfigFile& config) const
{
    config.SetLine(21, QStringLiteral("NorvCifraEncryptDecryptAlgorithm = %1").arg(cipher));
    config.SetLine(22, QStringLiteral("NorvCifraUmbrixAlgorithmActive = ") + TrueFalse(protectActive));
    if (associated)
        config.SetLine(41, QStringLiteral("NorvExstensionShellpopupmenu1 = True"));
    config.Save();
}

void FileWindowSettings::SaveRegistered(ConfigFile& config)
{
    config.PutIniLine(39, QStringLiteral("NorvopziExstensionShellDouble1 = True"));
}

int FileWindowSettings::LevelRow() const
{
    return levelSetting >= 0 && levelSetting <= 3 ? 295 + levelSetting : 0;
}
