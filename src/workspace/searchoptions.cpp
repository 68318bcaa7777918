/*
 * Maps the search window's choices to eleven boolean lines of the configuration file. kLines gives
 * each key, the line it is written to, its fallback and its spacing. Slot gives the matching bool
 * by the same index, so both tables must keep one order. The two scope keys fold into one
 * SearchScope on reading and unfold on saving.
 */
#include "workspace/searchoptions.h"

#include "app/configfile.h"

namespace {

struct Line {
    const char* key;
    int line;
    bool fallback;
    const char* equals; // the blanks before "=" as the file writes them
};

// Group scope, card scope, ignore case, then the field boxes in the file's order.
constexpr Line kLines[] = {
    {"NorvFindGroupActive", 12, true, " = "},      {"NorvFindCardActive", 13, false, " = "},
    {"NorvFindCaseSensitive", 14, false, " = "},   {"NorvFindIdentityPassword", 15, false, " = "},
    {"NorvFindWebSiteOpen", 16, false, " = "},     {"NorvFindUsernamePassword", 17, false, " = "},
    {"NorvFindPassword", 18, false, " = "},        {"NorvFindDateTime", 19, false, "  = "},
    {"NorvFindPasswordGroup", 20, false, "  = "},  {"NorvFindExpirationDate", 141, true, "  = "},
    {"NorvFindsubstitutiveWord", 159, true, "  = "},
};

bool* Slot(SearchOptions& o, int i, bool& groupScope, bool& cardScope)
{
    // This order must match kLines entry by entry; i runs only over kLines, which has eleven
    // entries, like this array.
    bool* fieldSlots[] = {&groupScope, &cardScope, &o.ignoreCase, &o.fields.identifier, &o.fields.site,
                     &o.fields.userName, &o.fields.password, &o.fields.entryStamp, &o.fields.groupName,
                     &o.fields.expiryStamp, &o.fields.substituteWord};
    return fieldSlots[i];
}

} // namespace

SearchOptions SearchOptions::Read(ConfigFile& config)
{
    config.LoadListConf();
    const IniReader ini = config.Reader();
    const QString section = QString::fromLatin1(ConfigFile::kSection);
    SearchOptions o;
    bool groupScope = false;
    bool cardScope = false;
    for (int i = 0; i < static_cast<int>(std::size(kLines)); ++i)
        *Slot(o, i, groupScope, cardScope) = ini.ReadBool(section, QString::fromLatin1(kLines[i].key), kLines[i].fallback);
    // Only card on with group off means the whole card; both on, both off, or group alone mean the
    // selected group.
    o.scope = cardScope && !groupScope ? SearchScope::WholeCard : SearchScope::ThisGroup;
    return o;
}

bool SearchOptions::Save(ConfigFile& config, const SearchOptions& options)
{
    SearchOptions o = options;
    // Saving always writes exactly one of the two scope keys as True.
    bool groupScope = o.scope == SearchScope::ThisGroup;
    bool cardScope = !groupScope;
    for (int i = 0; i < static_cast<int>(std::size(kLines)); ++i) {
        const bool on = *Slot(o, i, groupScope, cardScope);
        config.SetLine(kLines[i].line, QString::fromLatin1(kLines[i].key) + QString::fromLatin1(kLines[i].equals)
                                           + (on ? QStringLiteral("True") : QStringLiteral("False")));
    }
    return config.Save();
}
