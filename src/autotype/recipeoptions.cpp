/*
 * Loads and stores the recipe window's options in the shared configuration file. Reading reloads
 * the lines and then looks each option up by key, defaulting to true. Saving overwrites three
 * fixed line numbers with "key = True/False" text and then saves the file. umbrixControl and
 * temporaryList are read but never saved by this code.
 */
#include "autotype/recipeoptions.h"

#include "app/configfile.h"

namespace {

// The spelling the file uses for booleans.
QString TrueFalse(bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); }

} // namespace

RecipeOptions RecipeOptions::Read(ConfigFile& config)
{
    config.LoadListConf();
    const IniReader ini = config.Reader();
    const QString s = QString::fromLatin1(ConfigFile::kSection);
    RecipeOptions o;
    o.umbrixActive = ini.ReadBool(s, QStringLiteral("NorvReportUmbrixAlgorithmActive"), true);
    o.umbrixControl = ini.ReadBool(s, QStringLiteral("NorvUmbrixAlgorithmControl"), true);
    o.suffix = ini.ReadBool(s, QStringLiteral("NorvReportSuffixOptions"), true);
    o.stringOptions = ini.ReadBool(s, QStringLiteral("NorvReportStringOptions"), true);
    o.temporaryList = ini.ReadBool(s, QStringLiteral("NorvReportTemporaryList"), true);
    return o;
}

bool RecipeOptions::Save(ConfigFile& config, const RecipeOptions& o)
{
    config.SetLine(kUmbrixLine, QStringLiteral("NorvReportUmbrixAlgorithmActive = ") + TrueFalse(o.umbrixActive));
    config.SetLine(kSuffixLine, QStringLiteral("NorvReportSuffixOptions = ") + TrueFalse(o.suffix));
    config.SetLine(kStringLine, QStringLiteral("NorvReportStringOptions  = ") + TrueFalse(o.stringOptions));
    return config.Save();
}
