/*
 * Checks TModulo1 as built over a fresh temporary folder. It covers the cipher mode and key length
 * of its Rijndael components, the algorithm each BlockCipher index gives, the secrets read from
 * the config file with their built-in fallbacks, and the icon indexes and files of its image
 * lists. It also checks the starting values of MainState, CardState, DialogRouting, LockSettings
 * and LockState. Finally it checks that ItalianDateNames gives Italian names whatever the system
 * locale. In the secrets test the config file must be written before the TModulo1 that reads it is
 * constructed.
 */
#include "app/configfile.h"
#include "app/configtemplate.h"
#include "app/italiandatenames.h"
#include "app/lockstate.h"
#include "app/mainstate.h"
#include "card/cardmodel.h"
#include "app/tmodulo1.h"
#include "crypto/tencodedstream.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Goes through std::string_view, so the bytes end at the first NUL; the result is compared with
// what the secret getters return.
SecureBytes Bytes(const char* s)
{
    return ToSecure(AsBytes(std::string_view(s)));
}

} // namespace

TEST(TModulo1, ComponentsAreConfiguredOnce)
{
    QTemporaryDir dir;
    TModulo1 m(dir.path());
    // Six components are expected in CBC mode and the three in the next loop in ECB; a component
    // is covered only if it is listed in one of these loops.
    for (const TLbRijndael* c : {&m.Lbrd, &m.Rdl, &m.Rin1, &m.Rinpas, &m.Umbrix, &m.Rdlglob})
        EXPECT_EQ(c->CipherMode(), cmCBC);
    for (const TLbRijndael* c : {&m.Lbr1, &m.RndTempo, &m.RndAuto})
        EXPECT_EQ(c->CipherMode(), cmECB);
    EXPECT_EQ(m.Lbrd.KeyLength(), 32);
    // BlockCipher maps indexes 0 to 2 to three algorithms and gives nullptr for index 3, so a
    // caller stepping through indexes must stop at null.
    EXPECT_EQ(m.BlockCipher(0)->Algorithm(), QStringLiteral("Rijndael"));
    EXPECT_EQ(m.BlockCipher(1)->Algorithm(), QStringLiteral("Twofish"));
    EXPECT_EQ(m.BlockCipher(2)->Algorithm(), QStringLiteral("Blowfish"));
    EXPECT_EQ(m.BlockCipher(2)->BlockSize(), 64);
    EXPECT_EQ(m.BlockCipher(2)->MaxKeySize(), 448);
    EXPECT_EQ(m.BlockCipher(3), nullptr);
    // Unlike the components checked above, rijndael1 is still uninitialized right after
    // construction.
    EXPECT_FALSE(m.rijndael1.Initialized());
}

TEST(TModulo1, SecretsAreSettingsWithFixedBuiltInValues)
{
    QTemporaryDir dir;
    {
        // No file, then the template (which has no secret lines): the built-in values.
        TModulo1 m(dir.path());
        EXPECT_EQ(m.FileSecret(), Bytes("1A-F@T3=lITmRWJq4R*c0I=3s6553yc&"));
        EXPECT_EQ(m.SessionKeySecret(), Bytes("j95CoPCpeP&pxOEYnwx1#jvYY2MRQ.AP"));
        EXPECT_EQ(m.UmbrixTestKey(), Bytes("s_sRt-W3_j8vQJHXsY~BHJOXTK*dBQZ1"));
        // Creating the ini file from the template and reloading must keep the built-in values,
        // because the template has no secret lines.
        ConfigFile config(dir.path());
        ASSERT_TRUE(config.EnsureIniFile());
        m.ReloadSecrets();
        EXPECT_EQ(m.SessionKeySecret(), Bytes("j95CoPCpeP&pxOEYnwx1#jvYY2MRQ.AP"));
        // A value set at run time replaces the key in memory only; the block ends after this so
        // that the TModulo1 below reads the file afresh.
        m.SetUmbrixTestKey(AsBytes(std::string_view("random")));
        EXPECT_EQ(m.UmbrixTestKey(), Bytes("random"));
    }
    // Appends three secret settings after the template: one Windows-1252 can encode, one empty and
    // one outside that code page, so each reader rule below is exercised.
    QStringList lines = ConfigTemplate::Lines();
    lines << QStringLiteral("NorvSessionKeySecret = caf\u00E9") << QStringLiteral("NorvFileSecret = ")
          << QStringLiteral("NorvUmbrixTestKey = \u4E2D");
    ASSERT_TRUE(ConfigFile::WriteLines(ConfigFile(dir.path()).FilePath(), lines));
    TModulo1 m(dir.path());
    EXPECT_EQ(m.SessionKeySecret(), Bytes("caf\xE9")); // Windows-1252 bytes
    EXPECT_EQ(m.FileSecret(), Bytes("1A-F@T3=lITmRWJq4R*c0I=3s6553yc&")); // empty: built-in
    EXPECT_EQ(m.UmbrixTestKey(), Bytes("s_sRt-W3_j8vQJHXsY~BHJOXTK*dBQZ1")); // not Windows-1252
}

TEST(TModulo1, ImageListsKeepTheirMeaningfulIndexesAndFilesExist)
{
    QTemporaryDir dir;
    TModulo1 m(dir.path());
    // Indexes 0 to 12 and each listed index must have an icon of its own in ImageList1, and the
    // compared pairs must name different files.
    for (int i = 0; i <= 12; ++i)
        EXPECT_TRUE(m.ImageList1.HasOwnIcon(i)) << i;
    for (int i : {17, 48, 60, 97, 101, 102, 103, 112, 120, 125})
        EXPECT_TRUE(m.ImageList1.HasOwnIcon(i)) << i;
    EXPECT_NE(m.ImageList1.IconFile(48), m.ImageList1.IconFile(60));
    EXPECT_NE(m.ImageList1.IconFile(60), m.ImageList1.IconFile(120));
    EXPECT_NE(m.ImageList3.IconFile(17), m.ImageList3.IconFile(18));
    // A negative index gives no file, while an index past a list's own icons, such as 500 or 999,
    // still gives a file that exists on disk.
    EXPECT_TRUE(m.ImageList1.IconFile(-1).isEmpty());
    EXPECT_FALSE(m.ImageList1.IconFile(500).isEmpty());
    for (const ImageList* list : {&m.ImageList1, &m.ImageList2, &m.ImageList3, &m.ImageList4, &m.ImageList6}) {
        for (int i : list->Indexes())
            EXPECT_TRUE(QFile::exists(list->IconFile(i))) << list->IconFile(i).toStdString();
        EXPECT_TRUE(QFile::exists(list->IconFile(999))) << list->IconFile(999).toStdString();
    }
    MainState st;
    EXPECT_TRUE(QFile::exists(st.Image_cifra));
}

TEST(MainState, FormFileInitialValues)
{
    // Default-constructed state objects start with no card mode or dialog route, a lock counter
    // text of "0" and no inactivity timer; Pan1 to Pan3 are set while Panel7, Panlock, Timer3 and
    // Panscheda start off.
    const MainState st;
    const CardState card;
    EXPECT_EQ(card.Lab_mod, CardMode::None);
    const DialogRouting routing;
    EXPECT_EQ(routing.Lab_virtual, CardDialogRoute::None);
    EXPECT_FALSE(routing.GrayForm1 || routing.Lab_master);
    const LockSettings lockSettings;
    const LockState lock;
    EXPECT_EQ(lockSettings.inactivityAction, InactivityAction::LockCard);
    EXPECT_EQ(lock.LblMin, QStringLiteral("0"));
    EXPECT_FALSE(lock.inactivityRunning || lock.minimised);
    EXPECT_TRUE(card.Lab_path.isEmpty());
    EXPECT_TRUE(st.Pan1 && st.Pan2 && st.Pan3);
    EXPECT_FALSE(st.Panel7 || st.Panlock || st.Timer3 || st.Panscheda);
    EXPECT_EQ(st.Status1.size(), 3);
    EXPECT_TRUE(st.Memo2.isEmpty());
}

TEST(ItalianDateNames, NamesWhateverTheSystemLanguage)
{
    // Day numbers run from 1 for Monday to 7 for Sunday; a month outside 1 to 12, such as 13,
    // gives an empty name.
    EXPECT_EQ(ItalianDateNames::LongDayNames().size(), 7);
    EXPECT_EQ(ItalianDateNames::LongDayName(7), QStringLiteral("Domenica"));
    EXPECT_EQ(ItalianDateNames::LongDayName(1), QStringLiteral("Luned\u00EC"));
    EXPECT_EQ(ItalianDateNames::ShortDayName(6), QStringLiteral("Sab"));
    EXPECT_EQ(ItalianDateNames::LongMonthName(1), QStringLiteral("Gennaio"));
    EXPECT_EQ(ItalianDateNames::LongMonthName(12), QStringLiteral("Dicembre"));
    EXPECT_TRUE(ItalianDateNames::LongMonthName(13).isEmpty());

    // Format puts Italian names in place of dddd, ddd and MMMM and copies quoted text as written;
    // MMM is left to the system locale, as the last check compares it with QLocale::system.
    const QDateTime t(QDate(2024, 3, 6), QTime(14, 5, 9)); // a Wednesday
    EXPECT_EQ(ItalianDateNames::Format(t, QStringLiteral("dddd d MMMM yyyy")),
              QStringLiteral("Mercoled\u00EC 6 Marzo 2024"));
    EXPECT_EQ(ItalianDateNames::Format(t, QStringLiteral("ddd dd/MM/yyyy hh.mm.ss")),
              QStringLiteral("Mer 06/03/2024 14.05.09"));
    EXPECT_EQ(ItalianDateNames::Format(t, QStringLiteral("'dddd' dddd")), QStringLiteral("dddd Mercoled\u00EC"));
    EXPECT_EQ(ItalianDateNames::Format(t, QStringLiteral("MMM")), QLocale::system().toString(t, QStringLiteral("MMM")));
}
