#include "cardfixture.h"
#include "recordingfakes.h"

#include "app/configfile.h"
#include "app/eventsounds.h"
#include "app/languagetable.h"
#include "app/antibruteforcestring.h"
#include "card/cardfile.h"
#include "card/ui/tfrmsetting.h"
#include "crypto/randomsource.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const std::string_view kKey = "Chiave della scheda";

// The window over a card state, as the card session will hold it.
class CardSecurity : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ConfigFile config{dir.path()};
    LanguageTable language{dir.path()};
    RecordingSoundPlayer player;
    EventSounds sounds{dir.path(), player};
    SeededRandomSource random{5};
    CardState card;
    int changes = 0;
    int shown = 0;
    int closed = 0;
    CardSecurityServices services{config, language, sounds};

    CardSecurity()
    {
        EXPECT_TRUE(config.EnsureIniFile());
        services.random = &random;
        services.cardCipher = [this] { return card.Lab_Alg; };
        services.setCardCipher = [this](int n) { card.Lab_Alg = n; };
        services.cardChanged = [this] {
            card.Lab_salvico = true;
            ++changes;
        };
        services.onDialogShown = [this] { ++shown; };
        services.onDialogClosed = [this] { ++closed; };
    }

    void SetKey(const QString& key, const QString& value)
    {
        config.LoadListConf();
        for (int i = 0; i < config.ListConf.size(); ++i)
            if (config.ListConf[i].startsWith(key + QStringLiteral(" ")))
                ASSERT_TRUE(config.PutIniLine(i, key + QStringLiteral(" = ") + value));
    }

    // Shows the window, lets `act` work on it, and returns once it has closed.
    void Run(const std::function<void(TFrmSetting&)>& act)
    {
        TFrmSetting w(services);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        act(w);
        if (w.isVisible())
            QTest::mouseClick(w.SbClose(), Qt::LeftButton);
        EXPECT_FALSE(w.isVisible());
    }

    static void ChooseCipher(TFrmSetting& w, int steps)
    {
        w.CbAlg()->setFocus();
        for (int i = 0; i < steps; ++i)
            QTest::keyClick(w.CbAlg(), Qt::Key_Down);
    }
};

TEST_F(CardSecurity, ChangedCipherMarksTheCardAndTheResavedCardReportsIt)
{
    CardComponents c;
    CardModel model = MakeCard(c.keys, 2, 5);
    c.keys.WrapMasterPassphrase(AsBytes(kKey));
    card.Lab_Opcl = true;
    card.Lab_mod = 1;
    const QString path = dir.filePath(QStringLiteral("Banca.tlq"));
    ASSERT_TRUE(CardFile::SaveCardAs(model, card, c.keys, c.ciphers, path, 20).ok());
    ASSERT_EQ(card.Lab_Alg, 0);

    Run([&](TFrmSetting& w) {
        EXPECT_EQ(w.LabAlg(), 0);
        EXPECT_EQ(w.CbAlg()->currentIndex(), 0);
        ChooseCipher(w, 1);
        EXPECT_EQ(card.Lab_Alg, 1); // the card's cipher from the moment it is chosen
        EXPECT_EQ(changes, 0);
        QTest::mouseClick(w.SbOk(), Qt::LeftButton);
    });
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(card.Lab_salvico);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(closed, 1);

    ASSERT_TRUE(CardFile::SaveCard(model, card, c.keys, c.ciphers, 20).ok());
    CardComponents reader;
    CardModel opened;
    CardState openedState;
    ASSERT_TRUE(CardFile::OpenCard(path, AsBytes(kKey), opened, openedState, reader.keys, reader.ciphers, 20).ok());
    EXPECT_EQ(openedState.Lab_Alg, 1);
    EXPECT_EQ(opened.records.size(), 5);
}

TEST_F(CardSecurity, CloseAfterAChangeAlsoMarksTheCardAndTheSameCipherDoesNot)
{
    Run([&](TFrmSetting& w) {
        ChooseCipher(w, 2);
        QTest::mouseClick(w.SbClose(), Qt::LeftButton);
    });
    EXPECT_EQ(card.Lab_Alg, 2);
    EXPECT_EQ(changes, 1);

    // Blowfish, then back to Blowfish: nothing changed.
    Run([&](TFrmSetting& w) {
        EXPECT_EQ(w.CbAlg()->currentIndex(), 2);
        QTest::keyClick(w.CbAlg(), Qt::Key_Up);
        QTest::keyClick(w.CbAlg(), Qt::Key_Down);
        QTest::mouseClick(w.SbOk(), Qt::LeftButton);
    });
    EXPECT_EQ(card.Lab_Alg, 2);
    EXPECT_EQ(changes, 1);
}

TEST_F(CardSecurity, KeyRoundsShownClampedAsTheConfigurationSetsThem)
{
    const struct {
        const char* archive;
        const char* password;
        const char* standard;
        const char* spin1;
        const char* spin2;
        const char* stand;
        const char* total;
    } cases[] = {
        {"3000", "200", "20", "3000", "200", "20", "7000"},
        {"2999", "5000", "50", "3000", "5000", "50", "253000"},
        {"500000", "199", "0", "500000", "200", "20", "504000"},
        {"500001", "5001", "51", "3000", "200", "20", "7000"},
    };
    for (const auto& c : cases) {
        SetKey(QStringLiteral("NorvArchiveRound"), QString::fromLatin1(c.archive));
        SetKey(QStringLiteral("NorvPasswRound"), QString::fromLatin1(c.password));
        SetKey(QStringLiteral("NorvStandardArchive"), QString::fromLatin1(c.standard));
        Run([&](TFrmSetting& w) {
            EXPECT_EQ(w.LabSpin1()->text(), QString::fromLatin1(c.spin1)) << c.archive;
            EXPECT_EQ(w.LabSpin2()->text(), QString::fromLatin1(c.spin2)) << c.password;
            EXPECT_EQ(w.LabStand()->text(), QString::fromLatin1(c.stand)) << c.standard;
            EXPECT_EQ(w.LabRound()->text(), QString::fromLatin1(c.total));
            EXPECT_EQ(w.Label13()->text(), QStringLiteral("%1 + (%2 x %3)").arg(c.spin1, c.spin2, c.stand));
        });
    }
}

TEST_F(CardSecurity, AntiBruteForceStringIsRegeneratedAndSavedAtEveryHide)
{
    QString made;
    Run([&](TFrmSetting& w) {
        // The template's string with one blank in front.
        EXPECT_EQ(w.LabString()->text(), QStringLiteral(" Qm7}tR2~vX9!hL4$wK8-zN3\u00abpB6\u00bbcF1\u00bcyJ5}gD0~sT7!nV2$bH9-eWuk"));
        QTest::mouseClick(w.Sbanti(), Qt::LeftButton);
        made = w.LabString()->text();
    });
    ASSERT_TRUE(made.startsWith(QLatin1Char(' ')));
    EXPECT_GE(made.size(), 22);
    EXPECT_LE(made.size(), 64);
    config.LoadListConf();
    EXPECT_EQ(config.ListConf.at(AntiBruteForceString::kLine),
              QStringLiteral("NorvStringAntiBruteForceAttack = ") + made); // two blanks after "="
    Run([&](TFrmSetting& w) { EXPECT_EQ(w.LabString()->text(), made); });
}

TEST(AntiBruteForceString, PoolsAndShape)
{
    EXPECT_EQ(AntiBruteForceString::List_brut().size(), 189);
    EXPECT_EQ(AntiBruteForceString::List_brut().first(), QString());
    EXPECT_EQ(AntiBruteForceString::List_brut().at(1), QStringLiteral("!"));
    EXPECT_EQ(AntiBruteForceString::List_brut().at(94), QStringLiteral("~"));
    EXPECT_EQ(AntiBruteForceString::List_brut().at(95), QStringLiteral("\u00a1"));
    EXPECT_EQ(AntiBruteForceString::List_brut().last(), QStringLiteral("\u00fe"));
    EXPECT_EQ(AntiBruteForceString::List_num(),
              (QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "-1", "-2", "-3", "-4", "-5", "-6", "-7",
                           "-8", "-9"}));
    SeededRandomSource random(3);
    for (int i = 0; i < 50; ++i) {
        const QString s = AntiBruteForceString::Make(random);
        ASSERT_TRUE(s.startsWith(QLatin1Char(' ')));
        ASSERT_GE(s.size(), 22);
        ASSERT_LE(s.size(), 64);
        // The digits part: no letter after the first 22 characters.
        for (const QChar ch : s.mid(22))
            ASSERT_FALSE(ch.isLetter()) << s.toStdString();
    }
}

} // namespace
