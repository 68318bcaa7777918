/*
 * Reads the entry editor's options from the configuration by key, then writes four of them back at
 * fixed line numbers and saves the file.
 */
#include "workspace/entryoptions.h"

#include "app/configfile.h"

namespace {

// Flags are written as "True" or "False" with a capital first letter.
QString TrueFalse(bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); }

} // namespace

EntryOptions EntryOptions::Read(ConfigFile& config)
{
    config.LoadListConf();
    const IniReader ini = config.Reader();
    const QString s = QString::fromLatin1(ConfigFile::kSection);
    EntryOptions o;
    // Missing keys fall back to dictionary index 0 and true for every flag.
    o.dictionaryIndex = ini.ReadInteger(s, QStringLiteral("NorvPasswordictionaryActive"), 0);
    o.umbrixActive = ini.ReadBool(s, QStringLiteral("NorvPasswordUmbrixAlgorithmActive"), true);
    o.umbrixControl = ini.ReadBool(s, QStringLiteral("NorvUmbrixAlgorithmControl"), true);
    o.lockDate = ini.ReadBool(s, QStringLiteral("NorvPasswordLockDate"), true);
    o.stringListOn = ini.ReadBool(s, QStringLiteral("NorvPasswordStringListOn"), true);
    o.listTemporaryDelete = ini.ReadBool(s, QStringLiteral("NorvPasswordListTemporaryDelete"), true);
    o.reportDeletePassword = ini.ReadBool(s, QStringLiteral("NorvReportDeletePassword"), true);
    return o;
}

bool EntryOptions::Save(ConfigFile& config, const EntryOptions& o)
{
    if (o.dictionaryIndex >= 0 && o.dictionaryIndex <= 2)
        config.SetLine(kDictionaryLine, QStringLiteral("NorvPasswordictionaryActive = ") + QString::number(o.dictionaryIndex));
    config.SetLine(kUmbrixLine, QStringLiteral("NorvPasswordUmbrixAlgorithmActive = ") + TrueFalse(o.umbrixActive));
    config.SetLine(kLockDateLine, QStringLiteral("NorvPasswordLockDate = ") + TrueFalse(o.lockDate));
    config.SetLine(kStringListLine, QStringLiteral("NorvPasswordStringListOn = ") + TrueFalse(o.stringListOn));
    // The result is whatever ConfigFile::Save reports; the SetLine calls themselves return nothing
    // that is checked.
    return config.Save();
}
