/*
 * Reads the main window's settings from the configuration file into the settings snapshot, the
 * lock settings and the view settings, and writes the window layout back. LoadSettings repairs the
 * file first and reads every key through one reader, each with a default. It clamps or replaces
 * out-of-range numbers, derives some values from several keys, and loads the list configuration
 * last. SaveLayoutSettings sets fixed configuration lines for the window size, panel visibility
 * and the expiration setting. It also writes an own line for the grid column widths, then saves
 * the file.
 */
#include "app/mainsettings.h"

#include "app/configfile.h"
#include "app/configlines.h"
#include "app/lockstate.h"
#include "app/settingssnapshot.h"
#include "app/viewsettings.h"

namespace {

// Every read goes to the program's single configuration section, with the key converted from
// Latin-1.
class Keys {
public:
    explicit Keys(IniReader ini) : ini_(std::move(ini)) {}

    QString Str(const QByteArray& key, const QString& fallback) const
    {
        return ini_.ReadString(Section(), QString::fromLatin1(key), fallback);
    }
    bool Flag(const QByteArray& key, bool fallback) const
    {
        return ini_.ReadBool(Section(), QString::fromLatin1(key), fallback);
    }
    int Num(const QByteArray& key, int fallback) const
    {
        return ini_.ReadInteger(Section(), QString::fromLatin1(key), fallback);
    }

private:
    static QString Section() { return QString::fromLatin1(ConfigFile::kSection); }
    IniReader ini_;
};

// "1010 x 710": width before the last "x", height after it; a value that is not a positive
// number gives the default size.
void ReadWindowState(const Keys& k, ViewSettings& view)
{
    const QString s = k.Str("NorvWindowState", QStringLiteral("1010 x 710"));
    int width = 1010;
    int height = 710;
    // Width and height are replaced together, only when both halves parse as positive numbers. So
    // "0 x 500", or a value with no "x", keeps 1010 by 710.
    const qsizetype x = s.lastIndexOf(u'x');
    if (x >= 0) {
        bool okW = false;
        bool okH = false;
        const int w = IniReader::ParseInteger(s.left(x), &okW);
        const int h = IniReader::ParseInteger(s.mid(x + 1), &okH);
        if (okW && okH && w > 0 && h > 0) {
            width = w;
            height = h;
        }
    }
    view.Width = width;
    view.Height = height;
}

void ReadFont(const Keys& k, const char* prefix, const char* stylePrefix, int& color, StoredFont& font)
{
    const QByteArray p(prefix);
    const QByteArray sp(stylePrefix);
    // Colour and font read with fixed defaults; the four style keys take their own prefix, passed
    // separately from the colour and font prefix.
    color = k.Num(p + "color", 16777215);
    font = StoredFont{};
    font.Name = k.Str(p + "font", QStringLiteral("MS Sans Serif"));
    font.Color = k.Num(p + "fontColor", 4194368);
    font.Size = k.Num(p + "fontSize", 8);
    font.Bold = k.Flag(sp + "(fsBold)", false);
    font.Italic = k.Flag(sp + "(fsItalic)", false);
    font.Underline = k.Flag(sp + "(fsUnderline)", false);
    font.StrikeOut = k.Flag(sp + "(fsStrikeOut)", false);
}

} // namespace

void LoadSettings(ConfigFile& config, SettingsSnapshot& st, LockSettings& lock, ViewSettings& view)
{
    // Repair runs before the reader is taken, so every read below sees the repaired content.
    config.RepairIfDamaged();
    const Keys k(config.Reader());

    ReadWindowState(k, view);
    view.Rigadistato = k.Flag("NorvStatusBarVisible", true);
    view.Pannellonorvella = k.Flag("NorvPanelProgramVisible", true);
    view.Rigadiriepilogo = k.Flag("NorvSummaryPanelVisible", true);
    view.Barrapulsanti = k.Flag("NorvToolBarVisible", true);
    view.Pannelloscheda = k.Flag("NorvFilePanelVisible", true);
    view.Grigliapas = k.Flag("NorvGridPaswVisible", false);

    lock.lockOnMinimise = k.Flag("NorvOptionsCardLockIconProgram", true);
    // Of the four inactivity actions the last one set wins; none set keeps the action.
    const std::pair<const char*, bool> actions[] = {{"NorvOptionsCardLock", true},
                                                    {"NorvOptionsCardClose", false},
                                                    {"NorvopziApplicationMinimize", false},
                                                    {"NorvOptionsProgramClose", false}};
    const InactivityAction actionOf[] = {InactivityAction::LockCard, InactivityAction::CloseCard,
                                         InactivityAction::Minimise, InactivityAction::CloseProgram};
    // Each set flag overwrites the action. With CardLock and ProgramClose both True, the result is
    // CloseProgram. A missing CardLock key counts as True, so by default the action is LockCard.
    for (int i = 0; i < 4; ++i) {
        if (k.Flag(actions[i].first, actions[i].second))
            lock.inactivityAction = actionOf[i];
    }

    st.Lab_pulclip = k.Flag("NorvOptionsClipboardClearProgramClose", false);

    int minutes = k.Num("NorvOptionsTimeProgramClose", 10);
    if (minutes < 1)
        minutes = 1;
    // Minutes below 1 become 1, and one digit is padded because the counter is compared as text: 5
    // becomes "05" and 10 stays "10".
    lock.inactivityMinutes = minutes < 10 ? QStringLiteral("0") + QString::number(minutes) : QString::number(minutes);

    st.Lab_reg = k.Flag("NorvExstensionShellpopupmenu1", false);
    // Timed clearing follows its own key on every load, so switching it off takes effect.
    st.Lab_clip = k.Flag("NorvOptionsTimeClipboardClear", false);

    int seconds = k.Num("NorvOptionsTimeSecondClipboardClear", 5);
    if (seconds > 60)
        seconds = 60;
    // A value over 60 is capped at 60. A value below 1 becomes 5, the default, not 1.
    if (seconds < 1)
        seconds = 5;
    st.Lab_nmclip1 = seconds;

    st.Lab_clpval = k.Flag("NorvOptionsCryptAllPasswordMemory", true);
    lock.lockOnDeactivate = k.Flag("NorvOptionsCardLockWindowsDesktop", false);
    st.Lab_print = k.Flag("NorvOptionsTailPrintClear", true);

    ReadFont(k, "Listgroup", "ListgroupfontStyle", view.Listgroupcolor, view.Listgroupfont);
    ReadFont(k, "Listpassw", "ListpasswFontStyle", view.Listpasswcolor, view.Listpasswfont);
    // The grid's colour is also copied into the snapshot.
    st.Lab_lvpascolor = view.Listpasswcolor;
    view.WorkBlockPanelsColor = k.Num("WorkBlockPanelsColor", -16777194);
    // "0,160,0,...": one width a column, 0 where the column fits its content; bad numbers count as 0.
    view.GridColumnWidths.clear();
    // Empty parts are skipped, so "0,,160" yields two widths. A width outside 1 to 2000 is stored
    // as 0.
    for (const QString& width : k.Str(ConfigFile::kGridColumnWidthsKey, QString()).split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int w = IniReader::ParseInteger(width, &ok);
        view.GridColumnWidths.append(ok && w > 0 && w <= 2000 ? w : 0);
    }

    int archive = k.Num("NorvArchiveRound", 3000);
    if (archive < 3000 || archive > 500000)
        archive = 3000;
    int passw = k.Num("NorvPasswRound", 1000);
    // Out-of-range values fall back: the archive rounds to 3000, the password rounds to 200 (its
    // minimum, not the key's default of 1000) and the standard count to 20.
    if (passw < 200 || passw > 5000)
        passw = 200;
    int standard = k.Num("NorvStandardArchive", 20);
    if (standard < 1 || standard > 50)
        standard = 20;
    st.Lab_spin1 = archive;
    st.Lab_spin2 = passw;
    st.Lab_stand = standard;
    // With the defaults, 20 × 1000 + 3000 = 23000. The largest allowed values give 50 × 5000 +
    // 500000 = 750000, well within int.
    st.KeyRounds = standard * passw + archive;

    if (!k.Flag("NorvEncryptionEventMouse", true)) {
        st.Lab_ev1 = false;
        st.Lab_even1 = false;
        st.Lab_even2 = false;
    } else {
        st.Lab_ev1 = true;
        const bool left = k.Flag("NorvEncryptionLeftMouse ", true);
        st.Lab_even1 = left;
        // Exactly one mouse button is active while mouse events are on; both are off when they are
        // off.
        st.Lab_even2 = !left;
    }
    // With the clock event off, Lab_clock keeps whatever value it held before.
    if (!k.Flag("NorvEncryptionClockEvent", true)) {
        st.Lab_ev2 = false;
    } else {
        st.Lab_ev2 = true;
        int clock = k.Num("NorvEncryptionClockTime", 3);
        if (clock < 3 || clock > 99)
            clock = 3;
        st.Lab_clock = clock;
    }
    st.Lab_ev3 = k.Flag("NorvEncryptionOpenWindow", true);
    st.lab_ev4 = k.Flag("NorvEncryptionCloseWindow", true);
    st.Lab_ev5 = k.Flag("NorvEncryptionDecPasw", true);
    st.Lab_ev6 = k.Flag("NorvEncryptionClipbrd", true);
    st.Lab_ev7 = k.Flag("NorvEncryptionMem", true);

    const bool akl = k.Flag("NorvOptionsAKLActive", true);
    st.Imgakl = akl ? 48 : 60;
    st.Graf1 = akl;
    const bool umbrix = k.Flag("NorvUmbrixAlgorithmControl", true);
    st.Imumbrix = umbrix ? 48 : 60;
    st.Graf3 = umbrix;
    const bool abfaCard = k.Flag("NorvMasterKeyCardAntiBruteForceAttack", true);
    const bool abfaFile = k.Flag("NorvMasterKeyFileAntiBruteForceAttack", true);
    st.Graf2 = abfaCard || abfaFile;
    // Three states: both anti-brute-force keys on gives 48, exactly one gives 120, and neither
    // gives 60.
    st.ImgAbfa = abfaCard && abfaFile ? 48 : (st.Graf2 ? 120 : 60);

    st.Lab_led = k.Flag("NorvPaswColumnLed", true);
    st.Lab_fum = k.Flag("NorvPaswColumnHint", true);

    // Clamped to 0 or 1.
    int alfa = k.Num("NorvAlfaExpirationDate", 0);
    if (alfa > 1)
        alfa = 1;
    if (alfa < 0)
        alfa = 0;
    st.Lab_alfaspinum = alfa;
    st.lab_akl = akl;

    config.LoadListConf();
}

bool SaveLayoutSettings(ConfigFile& config, const SettingsSnapshot& st, const ViewSettings& view, QString* error)
{
    const auto word = [](bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); };
    SetConfigLine(config, ConfigLines::WindowState, QStringLiteral("%1 x %2").arg(view.Width).arg(view.Height));
    // The shell popup line is written only when the option is on; when it is off, the line keeps
    // its stored value.
    if (st.Lab_reg)
        SetConfigLine(config, ConfigLines::ShellPopupMenu2, QStringLiteral("True"));
    SetConfigLine(config, ConfigLines::StatusBarVisible, word(view.Rigadistato));
    SetConfigLine(config, ConfigLines::PanelProgramVisible, word(view.Pannellonorvella));
    SetConfigLine(config, ConfigLines::SummaryPanelVisible, word(view.Rigadiriepilogo));
    SetConfigLine(config, ConfigLines::ToolBarVisible, word(view.Barrapulsanti));
    SetConfigLine(config, ConfigLines::GridPaswVisible, word(view.Grigliapas));
    SetConfigLine(config, ConfigLines::FilePanelVisible, word(view.Pannelloscheda));
    SetConfigLine(config, ConfigLines::AlfaExpirationDate, QString::number(st.Lab_alfaspinum));
    QStringList widths;
    for (int width : view.GridColumnWidths)
        widths.append(QString::number(width));
    // An empty list writes nothing, so the stored widths stay as they were.
    if (!widths.isEmpty())
        config.SetOwnLine(QString::fromLatin1(ConfigFile::kGridColumnWidthsKey), widths.join(u','));
    // Only the save's result is returned; the line updates above are not checked one by one.
    return config.Save(error);
}
