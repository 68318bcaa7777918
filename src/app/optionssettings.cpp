/*
 * Maps OptionsSettings to and from numbered configuration lines. Tables pair each field with its
 * line number and key: plain flags, the four radio lines of the inactivity action, choice indices
 * with their count, and ranged numbers with their fallback. Read walks these tables through
 * IniReader and then applies the enabling rules between fields. Lines walks the same tables to
 * format "key = value" texts sorted by line number. Write puts those lines into ConfigFile's
 * ListConf and saves, restoring the previous list when the save fails. Because both directions
 * share the tables, a row added there is read and written alike.
 */
#include "app/optionssettings.h"

#include "app/antibruteforcestring.h"
#include "app/configfile.h"
#include "foundation/inireader.h"

#include <algorithm>

namespace {

using S = OptionsSettings;

// A member pointer lets one loop read and write every flag; fallback is used when the key is
// missing.
struct BoolLine {
    int line;
    const char* key;
    bool S::*member;
    bool fallback;
};

// Lines 36 and 44 are written with two blanks before the "=".
constexpr int kTwoBlankLines[] = {36, 44};

const BoolLine kBoolLines[] = {
    {25, "NorvDisplayLockAlgorithm", &S::displayLockAlgorithm, true},
    {30, "NorvOptionsClipboardClearProgramClose", &S::clipboardClearAtClose, false},
    {31, "NorvOptionsTimeClipboardClear", &S::clipboardClearTimed, false},
    {33, "NorvOptionsClipboardValuesClearProgramClose", &S::clipboardClearValuesAtClose, true},
    {34, "NorvOptionsCryptAllPasswordMemory", &S::cryptAllPasswords, true},
    {35, "NorvOptionsCardLockIconProgram", &S::lockIconProgram, true},
    {36, "NorvOptionsTailPrintClear", &S::printTailClear, true},
    {37, "NorvOptionsFilesCriptyngArchive", &S::associateEncryptedFiles, true},
    {38, "NorvOptionsCardCriptyngArchive", &S::associateCards, true},
    {39, "NorvopziExstensionShellDouble1", &S::encryptedTypeRegistered, true},
    {40, "NorvopziExstensionShellDouble2", &S::cardTypeRegistered, true},
    {44, "NorvOptionsMasterKeyCrypt", &S::masterKeyCrypt, true},
    {45, "NorvUmbrixAlgorithmControl", &S::umbrixControl, true},
    {46, "NorvOptionsCardLockWindowsDesktop", &S::lockOnDesktopSwitch, false},
    {64, "NorvDefaultColorResource", &S::defaultColours, true},
    {65, "NorvDefaultFontResource", &S::defaultFonts, true},
    {87, "NorvCompressionRandomPassword", &S::compressionRandomPassword, true},
    {88, "NorvCompressionPasswordFile", &S::compressionPasswordFile, true},
    {90, "NorvMasterKeyCardAntiBruteForceAttack", &S::antiBruteForceCard, true},
    {91, "NorvMasterKeyFileAntiBruteForceAttack", &S::antiBruteForceKeyFile, true},
    {92, "NorvFilePasswordListTemporary", &S::temporaryPasswordList, true},
    {93, "NorvPasswordListTemporaryDelete", &S::temporaryPasswordListDelete, true},
    {126, "NorvEncryptionEventMouse", &S::reencryptOnMouse, true},
    {127, "NorvEncryptionLeftMouse", &S::reencryptLeftMouse, true},
    {128, "NorvEncryptionClockEvent", &S::reencryptOnClock, true},
    {130, "NorvEncryptionOpenWindow", &S::reencryptOpenWindow, true},
    {131, "NorvEncryptionCloseWindow", &S::reencryptCloseWindow, true},
    {132, "NorvEncryptionDecPasw", &S::reencryptDecodedPassword, true},
    {133, "NorvEncryptionClipbrd", &S::reencryptClipboard, true},
    {134, "NorvEncryptionMem", &S::reencryptMemory, true},
    {135, "NorvUmbrixIsaac", &S::umbrixSystemRandom, true},
    {137, "NorvReportTemporaryList", &S::reportTemporaryList, true},
    {138, "NorvReportDeletePassword", &S::reportDeletePassword, true},
    {139, "NorvPaswColumnLed", &S::passwordColumnLed, true},
    {140, "NorvPaswColumnHint", &S::passwordColumnHint, true},
    {160, "NorvOptionsPopupMenu", &S::sendToShortcut, true},
    {161, "NorvOptionsAKLActive", &S::antiKeylogger, true},
};

// The four inactivity actions are four lines of one radio group.
struct ActionLine {
    int line;
    const char* key;
    S::InactivityAction action;
    bool fallback;
};
// Read keeps the last True line in this order (26, 27, 43, 28); e.g. CardLock and ProgramClose
// both True give CloseProgram. A missing CardLock key reads True, so LockCard holds unless a later
// line is True.
const ActionLine kActionLines[] = {
    {26, "NorvOptionsCardLock", S::InactivityAction::LockCard, true},
    {27, "NorvOptionsCardClose", S::InactivityAction::CloseCard, false},
    {43, "NorvopziApplicationMinimize", S::InactivityAction::Minimize, false},
    {28, "NorvOptionsProgramClose", S::InactivityAction::CloseProgram, false},
};

struct ChoiceLine {
    int line;
    const char* key;
    int S::*member;
    // Valid indices are 0..count-1, e.g. 4 allows 0..3.
    int count;
};
const ChoiceLine kChoiceLines[] = {
    {23, "NorvCompressionLevelAlgorithm", &S::compressionLevel, 4},
    {97, "NorvOptionsDictionaryActive", &S::dictionary, 3},
    {98, "NorvBackupCompressionLevelAlgorithm", &S::backupCompressionLevel, 4},
};

struct RangeLine {
    int line;
    const char* key;
    int S::*member;
    int fallback;
    int low;
    int high;
};
// A value outside low..high is replaced by the fallback, not clamped: baseRounds 600000 gives
// 3000.
const RangeLine kRangeLines[] = {
    {123, "NorvArchiveRound", &S::baseRounds, 3000, 3000, 500000},
    {124, "NorvPasswRound", &S::roundsPerPassword, 200, 200, 5000},
    {125, "NorvStandardArchive", &S::standardPasswords, 20, 1, 50},
    {136, "NorvUmbrixPasswRandomLevel", &S::umbrixRandomLevel, 4, 0, 4},
};

// Single lines with rules of their own, handled outside the tables.
constexpr int kInactivityLine = 29;
constexpr const char* kInactivityKey = "NorvOptionsTimeProgramClose";
constexpr int kClipboardSecondsLine = 32;
constexpr const char* kClipboardSecondsKey = "NorvOptionsTimeSecondClipboardClear";
constexpr int kClockLine = 129;
constexpr const char* kClockKey = "NorvEncryptionClockTime";
constexpr int kSizeLine = 24;
constexpr const char* kSizeKey = "NorvFileSizeCompression";

QString Section()
{
    return QString::fromLatin1(ConfigFile::kSection);
}

QString Key(const char* key)
{
    return QString::fromLatin1(key);
}

QString Line(int line, const char* key, const QString& value)
{
    const bool twoBlanks = std::find(std::begin(kTwoBlankLines), std::end(kTwoBlankLines), line)
                           != std::end(kTwoBlankLines);
    return Key(key) + (twoBlanks ? QStringLiteral("  = ") : QStringLiteral(" = ")) + value;
}

QString Word(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// A stored value outside low..high is shown as the fallback.
int Ranged(int value, int low, int high, int fallback)
{
    // E.g. Ranged(2, 3, 99, 3) and Ranged(120, 3, 99, 3) both give 3.
    return value < low || value > high ? fallback : value;
}

} // namespace

int OptionsSettings::FieldValue(const QString& text, int fallback)
{
    bool ok = false;
    // E.g. " 42 " gives 42; "", "x" or "-5" give fallback; "12345678901" gives 999999999, which
    // keeps the result inside int.
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok || value < 0)
        return fallback;
    return static_cast<int>(std::min<qlonglong>(value, 999999999));
}

OptionsSettings OptionsSettings::Read(const IniReader& ini)
{
    const QString section = Section();
    const auto flag = [&](const char* key, bool fallback) { return ini.ReadBool(section, Key(key), fallback); };
    const auto number = [&](const char* key, int fallback) { return ini.ReadInteger(section, Key(key), fallback); };

    OptionsSettings s;
    for (const BoolLine& b : kBoolLines)
        s.*b.member = flag(b.key, b.fallback);
    // Radio buttons ticked one after the other: the last ticked one holds.
    s.inactivityAction = InactivityAction::None;
    for (const ActionLine& a : kActionLines)
        if (flag(a.key, a.fallback))
            s.inactivityAction = a.action;
    for (const ChoiceLine& c : kChoiceLines) {
        // A missing key reads 0; an out-of-range index becomes -1, which Lines skips, so that line
        // is left as it was.
        const int index = number(c.key, 0);
        s.*c.member = index >= 0 && index < c.count ? index : -1;
    }
    for (const RangeLine& r : kRangeLines)
        s.*r.member = Ranged(number(r.key, r.fallback), r.low, r.high, r.fallback);

    // Minutes are at least 1. Clipboard seconds are clamped, not replaced by a fallback: 70 gives
    // 60 and 2 gives 5.
    s.inactivityMinutes = QString::number(std::max(1, number(kInactivityKey, 10)));
    s.clipboardSeconds = QString::number(std::clamp(number(kClipboardSecondsKey, 5), 5, 60));
    // Kept as raw text; Lines turns it into a number through FieldValue.
    s.compressionSizeKb = ini.ReadString(section, Key(kSizeKey), QStringLiteral("7000"));
    s.antiBruteForceString = QStringLiteral(" ")
                             + ini.ReadString(section, Key(AntiBruteForceString::kKey),
                                              AntiBruteForceString::TemplateValue());

    // The enabling rules: a disabled choice shows its default.
    if (!s.temporaryPasswordList)
        s.temporaryPasswordListDelete = false;
    if (!s.reencryptOnMouse)
        s.reencryptLeftMouse = true;
    // Clock minutes are read only when the clock trigger is on; otherwise they show "3".
    s.reencryptClockMinutes = QStringLiteral("3");
    if (s.reencryptOnClock)
        s.reencryptClockMinutes = QString::number(Ranged(number(kClockKey, 3), 3, 99, 3));
    // Clearing everything at close switches off the values-only variant.
    if (s.clipboardClearAtClose)
        s.clipboardClearValuesAtClose = false;
    return s;
}

std::vector<std::pair<int, QString>> OptionsSettings::Lines() const
{
    std::vector<std::pair<int, QString>> lines;
    for (const BoolLine& b : kBoolLines)
        lines.emplace_back(b.line, Line(b.line, b.key, Word(this->*b.member)));
    for (const ActionLine& a : kActionLines)
        lines.emplace_back(a.line, Line(a.line, a.key, Word(inactivityAction == a.action)));
    for (const ChoiceLine& c : kChoiceLines) {
        const int index = this->*c.member;
        // A -1 index writes no line.
        if (index >= 0 && index < c.count)
            lines.emplace_back(c.line, Line(c.line, c.key, QString::number(index)));
    }
    for (const RangeLine& r : kRangeLines)
        lines.emplace_back(r.line, Line(r.line, r.key, QString::number(Ranged(this->*r.member, r.low, r.high, r.fallback))));

    // Empty text gives 10 and "0" gives 1, matching Read's rule.
    lines.emplace_back(kInactivityLine,
                       Line(kInactivityLine, kInactivityKey, QString::number(std::max(1, FieldValue(inactivityMinutes, 10)))));
    lines.emplace_back(kClipboardSecondsLine, Line(kClipboardSecondsLine, kClipboardSecondsKey,
                                                   QString::number(std::clamp(FieldValue(clipboardSeconds, 5), 5, 60))));
    lines.emplace_back(kClockLine, Line(kClockLine, kClockKey,
                                        QString::number(Ranged(FieldValue(reencryptClockMinutes, 3), 3, 99, 3))));
    lines.emplace_back(kSizeLine, Line(kSizeLine, kSizeKey, QString::number(FieldValue(compressionSizeKb, 7000))));
    // Not built by Line, so this key always gets a single blank before "=".
    lines.emplace_back(AntiBruteForceString::kLine, Key(AntiBruteForceString::kKey) + QStringLiteral(" = ") + antiBruteForceString);
    // Returns the lines in ascending line number.
    std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return lines;
}

bool OptionsSettings::Write(ConfigFile& config, QString* error) const
{
    const auto lines = Lines();
    // Snapshot so that a failed save leaves ListConf as it was before Write.
    const QStringList before = config.ListConf;
    for (const auto& [line, text] : lines)
        config.SetLine(line, text);
    if (config.Save(error))
        return true;
    config.ListConf = before;
    return false;
}
