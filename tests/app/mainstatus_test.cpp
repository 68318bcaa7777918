/*
 * Tests the status-bar and tray texts built for an open card, and the once-a-second counters for
 * inactivity and the session clock. StatusTexts builds panel strings from a path, a size and a
 * cipher, and Refresh writes them, the tray hint and the group count into MainState. MainCounters
 * advances two-digit text fields in LockState and MainState by one second per call. It leaves them
 * unchanged when they do not hold numbers.
 */
#include "app/mainstatus.h"

#include "app/lockstate.h"
#include "app/mainstate.h"
#include "card/cardmodel.h"

#include <gtest/gtest.h>

namespace {

TEST(StatusTexts, PanelsFromThePathTheSizeAndTheCipher)
{
    const QString path = QStringLiteral("/schede/Banca.tlq");
    // 1536 bytes divided by 1024 gives 1.50 Kb, shown with two decimals.
    EXPECT_EQ(StatusTexts::Panel0(path, 1536, CardCipher::Twofish),
              QStringLiteral(" /schede/Banca.tlq    Byte 1536   Kb 1.50    Twofish 128 Bit Block Cipher using 256 Bit Key"));
    // A size of -1 leaves out both the byte and the Kb parts.
    EXPECT_EQ(StatusTexts::Panel0(QStringLiteral("/x/c.tlq"), -1, CardCipher::Blowfish),
              QStringLiteral(" /x/c.tlq    Blowfish 64 Bit Block Cipher using 448 Bit Key"));
    EXPECT_EQ(StatusTexts::Panel1(path), QStringLiteral("Banca"));
    // Only the last dot ends the name, so "a.b.tlq" gives "a.b". Backslash paths are split the
    // same way.
    EXPECT_EQ(StatusTexts::Panel1(QStringLiteral("/x/a.b.tlq")), QStringLiteral("a.b"));
    EXPECT_EQ(StatusTexts::Panel1(QStringLiteral("C:\\x\\Conti.tlq")), QStringLiteral("Conti"));
    // A name with no dot at all gives an empty panel.
    EXPECT_EQ(StatusTexts::Panel1(QStringLiteral("/x/senzapunto")), QString());
}

TEST(StatusTexts, RefreshFillsThePanelsTheTrayHintAndTheGroupCount)
{
    MainState st;
    CardState card;
    GroupModel groups;
    groups.nodes = {{QStringLiteral("Root"), 0}, {QStringLiteral("Banca"), 1}, {QStringLiteral("Altro"), 0}};
    card.Lab_path = QStringLiteral("/schede/Banca.tlq");
    card.Lab_Alg = CardCipher::Rijndael;
    // The arguments are: not minimised, a size of 10, and the text and time used only in the
    // minimised hint.
    StatusTexts::Refresh(st, false, card, groups, 10, QStringLiteral("bloccata dalle"), QStringLiteral("14.05"));
    EXPECT_EQ(st.Status1, QStringList({StatusTexts::Panel0(card.Lab_path, 10, CardCipher::Rijndael), QStringLiteral("Banca"),
                                       QStringLiteral("Talvane Ship: ready")}));
    EXPECT_EQ(st.TrayIcon1.Hint, QStringLiteral("Norvella Freeware \nBanca.tlq"));
    // Three group nodes give a count of "2".
    EXPECT_EQ(st.Lab_grup, QStringLiteral("2"));
    // Refresh also copies Lab_path into Percorso.
    EXPECT_EQ(card.Percorso, card.Lab_path);
    // Minimised: the hint says since when.
    StatusTexts::Refresh(st, true, card, groups, 10, QStringLiteral("bloccata dalle"), QStringLiteral("14.05"));
    EXPECT_EQ(st.TrayIcon1.Hint, QStringLiteral("Norvella Freeware\nBanca.tlq bloccata dalle 14.05"));
    // No card (closed, or new and never saved): the closed card's name, path, size and cipher
    // go with it, as does the group count.
    card.Lab_path.clear();
    StatusTexts::Refresh(st, true, card, groups, -1, QString(), QString());
    // Without a path, both name panels are cleared while the third panel keeps its text.
    EXPECT_EQ(st.Status1[0], QString());
    EXPECT_EQ(st.Status1[1], QString());
    EXPECT_EQ(st.Status1[2], QStringLiteral("Talvane Ship: ready"));
    EXPECT_EQ(st.TrayIcon1.Hint, QStringLiteral("Norvella Freeware"));
    EXPECT_EQ(st.Lab_grup, QStringLiteral("0"));
}

TEST(MainCounters, InactivityCountsToTheConfiguredMinutes)
{
    struct Case {
        const char* min;
        const char* sec;
        const char* limit;
        const char* minAfter;
        const char* secAfter;
        bool reached;
    };
    // Each row gives the start minutes and seconds, the limit, the expected text after one call,
    // and whether the limit is reached. Seconds roll over at 60 into the next minute, as 04:59
    // becoming 05:00 shows. The call keeps reporting true once the minutes equal the limit, as the
    // 05:10 row shows. An empty or non-numeric field stops the whole step.
    const Case cases[] = {
        {"04", "59", "05", "05", "00", true},
        {"04", "58", "05", "04", "59", false},
        {"00", "00", "05", "00", "01", false},
        {"09", "59", "10", "10", "00", true},
        {"05", "10", "05", "05", "11", true},   // still at the count
        {"xx", "10", "05", "xx", "10", false},  // no number: no effect
        {"04", "", "05", "04", "", false},
    };
    for (const Case& c : cases) {
        LockState st;
        st.LblMin = QString::fromLatin1(c.min);
        st.Lbsc = QString::fromLatin1(c.sec);
        EXPECT_EQ(MainCounters::InactivitySecond(st, QString::fromLatin1(c.limit)), c.reached) << c.min << ":" << c.sec;
        EXPECT_EQ(st.LblMin, QString::fromLatin1(c.minAfter)) << c.min << ":" << c.sec;
        EXPECT_EQ(st.Lbsc, QString::fromLatin1(c.secAfter)) << c.min << ":" << c.sec;
    }
    LockState st;
    st.LblMin = st.Lbsc = QStringLiteral("42");
    // Reset sets both fields to "00", whatever they held.
    MainCounters::ResetInactivity(st);
    EXPECT_EQ(st.LblMin, QStringLiteral("00"));
    EXPECT_EQ(st.Lbsc, QStringLiteral("00"));
}

TEST(MainCounters, TheSessionClockCarriesSecondsMinutesAndHours)
{
    struct Case {
        const char* h;
        const char* m;
        const char* s;
        const char* cron;
    };
    // Each call adds one second and carries into minutes and hours. Hours are not capped, so
    // 99:59:59 becomes "100 00 00". With a non-numeric field, Lab_cron stays empty.
    const Case cases[] = {
        {"00", "00", "00", "00 00 01"},
        {"00", "00", "59", "00 01 00"},
        {"01", "59", "59", "02 00 00"},
        {"99", "59", "59", "100 00 00"},
        {"00", "00", "x", ""},  // no number: no effect
    };
    for (const Case& c : cases) {
        // Each row gets fresh state, so Lab_cron starts empty.
        MainState st;
        st.Lab_ore = QString::fromLatin1(c.h);
        st.Lab_min = QString::fromLatin1(c.m);
        st.Lab_sec = QString::fromLatin1(c.s);
        MainCounters::SessionSecond(st);
        EXPECT_EQ(st.Lab_cron, QString::fromLatin1(c.cron)) << c.h << " " << c.m << " " << c.s;
    }
}

} // namespace
