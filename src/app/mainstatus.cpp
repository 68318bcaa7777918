/*
 * Builds the status bar texts and the tray hint for the open card, and advances the program's
 * counters. Refresh takes panel 1 from the file name and panel 0 from the path, size and cipher,
 * writes them into MainState's Status1, sets the tray hint, copies the path into the card's
 * Percorso and counts the top-level groups into Lab_grup. The counters live only as two-digit text
 * in LockState and MainState. Each tick parses that text back to numbers, adds one second with
 * carry and writes it back, so a field holding no number stops its counter.
 */
#include "app/mainstatus.h"

#include "app/lockstate.h"
#include "app/mainstate.h"
#include "card/cardmodel.h"
#include "card/groupmodel.h"

#include <algorithm>

namespace {

QString FileNameOf(const QString& path)
{
    // lastIndexOf gives -1 for a missing separator, so cut + 1 = 0 returns the whole path; either
    // separator counts, e.g. "C:\\cards/a.b.crd" gives "a.b.crd".
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

bool ReadCounter(const QString& text, int* value)
{
    // Fails on text that is no number, such as "" or "ab", so callers can leave their counters
    // untouched.
    bool ok = false;
    *value = text.toInt(&ok);
    return ok;
}

} // namespace

QString StatusTexts::CipherDescription(CardCipher cipher)
{
    switch (cipher) {
    case CardCipher::Rijndael:
        // The four leading blanks separate the cipher from the size or path that Panel0 puts
        // before it.
        return QStringLiteral("    Rijndael 128 Bit Block Cipher using 256 Bit Key");
    case CardCipher::Twofish:
        return QStringLiteral("    Twofish 128 Bit Block Cipher using 256 Bit Key");
    case CardCipher::Blowfish:
        return QStringLiteral("    Blowfish 64 Bit Block Cipher using 448 Bit Key");
    }
    // Reached only for a value outside the three cases; Panel0 then ends with the size.
    return QString();
}

QString StatusTexts::Panel1(const QString& path)
{
    const QString name = FileNameOf(path);
    // The last dot is used, so "a.b.crd" gives "a.b"; "card" gives empty, and ".crd" gives empty
    // too (dot at 0, left(0)).
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.left(dot);
}

QString StatusTexts::Panel0(const QString& path, qint64 size, CardCipher cipher)
{
    // E.g. "/x/a.crd" with size 2048 gives " /x/a.crd    Byte 2048   Kb 2.00", followed by the
    // cipher text.
    QString text = QStringLiteral(" ") + path;
    if (size >= 0) {
        // Always "." before the decimals, whatever the locale.
        text += QStringLiteral("    Byte ") + QString::number(size) + QStringLiteral("   Kb ")
                + QString::number(double(size) / 1024.0, 'f', 2);
    }
    return text + CipherDescription(cipher);
}

void StatusTexts::Refresh(MainState& st, bool minimised, CardState& card, const GroupModel& groups, qint64 size,
                          const QString& lockedWord, const QString& timeOfDay)
{
    // Reset first, so an empty path leaves the group count at "0".
    st.Lab_grup = QStringLiteral("0");
    const QString path = card.Lab_path;
    if (path.isEmpty()) {
        // No card file shown: neither its name nor its path, size and cipher stay on the bar.
        st.Status1[0].clear();
        st.Status1[1].clear();
        st.TrayIcon1.Hint = QStringLiteral("Norvella Freeware");
        return;
    }
    const QString fileName = FileNameOf(path);
    st.Status1[1] = Panel1(path);
    if (!minimised)
        st.TrayIcon1.Hint = QStringLiteral("Norvella Freeware \n") + fileName;
    else
        st.TrayIcon1.Hint = QStringLiteral("Norvella Freeware\n") + fileName + QLatin1Char(' ') + lockedWord
                            + QLatin1Char(' ') + timeOfDay;
    // Percorso changes only for a non-empty path; the early return above keeps its previous value.
    card.Percorso = path;
    st.Status1[2] = QStringLiteral("Talvane Ship: ready");
    st.Status1[0] = Panel0(path, size, card.Lab_Alg);
    int topLevel = 0;
    // Only depth-0 nodes count, e.g. depths 0,1,1,0 give "2".
    for (const GroupNode& node : groups.nodes)
        topLevel += node.depth == 0 ? 1 : 0;
    st.Lab_grup = QString::number(topLevel);
}

QString MainCounters::TwoDigits(int n)
{
    return n < 10 ? QStringLiteral("0") + QString::number(n) : QString::number(n);
}

void MainCounters::ResetInactivity(LockState& st)
{
    st.LblMin = QStringLiteral("00");
    st.Lbsc = QStringLiteral("00");
}

bool MainCounters::InactivitySecond(LockState& st, const QString& limit)
{
    int seconds = 0;
    int minutes = 0;
    // Both fields are parsed before either is written, so a bad field changes neither.
    if (!ReadCounter(st.Lbsc, &seconds) || !ReadCounter(st.LblMin, &minutes))
        return false;
    // E.g. Lbsc "59", LblMin "09", limit "10": seconds wrap to 0, LblMin becomes "10", Lbsc "00",
    // and the call returns true.
    if (++seconds >= 60) {
        seconds = 0;
        st.LblMin = TwoDigits(++minutes);
    }
    st.Lbsc = TwoDigits(seconds);
    // True on every tick while the minutes text equals the limit, not only on the first one.
    return st.LblMin == limit;
}

void MainCounters::SessionSecond(MainState& st)
{
    int s = 0;
    int m = 0;
    int h = 0;
    if (!ReadCounter(st.Lab_sec, &s) || !ReadCounter(st.Lab_min, &m) || !ReadCounter(st.Lab_ore, &h))
        return;
    // Seconds carry into minutes and minutes into hours; "00 59 59" becomes "01 00 00" in
    // Lab_cron.
    if (++s >= 60) {
        s = 0;
        if (++m >= 60) {
            m = 0;
            ++h;
        }
    }
    st.Lab_sec = TwoDigits(s);
    st.Lab_min = TwoDigits(m);
    st.Lab_ore = TwoDigits(h);
    st.Lab_cron = st.Lab_ore + QLatin1Char(' ') + st.Lab_min + QLatin1Char(' ') + st.Lab_sec;
}
