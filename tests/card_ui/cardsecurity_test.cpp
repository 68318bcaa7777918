#include "cardui_fixture.h"

#include "app/antibruteforcestring.h"
#include "card/ui/tfrmsetting.h"
#include "crypto/randomsource.h"
#include "support/testrandomsources.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Shows the card-security window over the fixture's card, lets `act` work on it, and returns
// once it has closed.
void RunSetting(CardUi& f, const std::function<void(TFrmSetting&)>& act)
{
    TFrmSetting w(f.services, &f.window);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    act(w);
    if (w.isVisible())
        QTest::mouseClick(w.SbClose(), Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
}

void ChooseCipher(TFrmSetting& w, Qt::Key key, int presses = 1)
{
    w.CbAlg()->setFocus();
    for (int i = 0; i < presses; ++i)
        QTest::keyClick(w.CbAlg(), key);
}

void SetKey(ConfigFile& config, const QString& key, const QString& value)
{
    config.LoadListConf();
    for (int i = 0; i < config.ListConf.size(); ++i) {
        if (config.ListConf[i].startsWith(key + QStringLiteral(" "))) {
            ASSERT_TRUE(config.PutIniLine(i, key + QStringLiteral(" = ") + value));
        }
    }
}

TEST(CardSecurity, ChangedCipherMarksTheCardAndTheResavedCardOpensWithTheSameKeyAndReportsIt)
{
    CardUi f;
    const QString path = f.CardPath();
    MakeSavedCard(f, path, QStringLiteral("chiave-giusta"), {QStringLiteral("primo"), QStringLiteral("secondo")}, 0);
    ASSERT_FALSE(f.session.IsModified());
    ASSERT_EQ(f.CardSt().Lab_Alg, CardCipher::Rijndael);

    RunSetting(f, [&](TFrmSetting& w) {
        EXPECT_EQ(w.LabAlg(), CardCipher::Rijndael);
        EXPECT_EQ(w.CbAlg()->currentIndex(), 0);
        ChooseCipher(w, Qt::Key_Down);
        EXPECT_EQ(f.CardSt().Lab_Alg, CardCipher::Twofish); // the card's cipher from the moment it is chosen
        EXPECT_FALSE(f.session.IsModified());
        QTest::mouseClick(w.SbOk(), Qt::LeftButton);
    });
    EXPECT_TRUE(f.session.IsModified());

    WhileModal([](QWidget*) {}, [&] { f.commands.SalvschedaExecute(); });
    EXPECT_FALSE(f.session.IsModified());
    f.session.Close();
    OpenWithKey(f, path, QStringLiteral("chiave-giusta"));
    EXPECT_TRUE(f.TakeMessages().isEmpty());
    EXPECT_EQ(f.CardSt().Lab_Alg, CardCipher::Twofish);
    ASSERT_EQ(f.Card().records.size(), 2);
    EXPECT_EQ(ClearPassword(f.session, 1), QStringLiteral("secondo"));
}

TEST(CardSecurity, CloseAfterAChangeAlsoMarksTheCardAndTheSameCipherDoesNot)
{
    CardUi f;
    MakeSavedCard(f, f.CardPath(), QStringLiteral("chiave-giusta"), {QStringLiteral("primo")}, 0);

    // Blowfish, then back to Rijndael: nothing changed.
    RunSetting(f, [&](TFrmSetting& w) {
        ChooseCipher(w, Qt::Key_Down, 2);
        ChooseCipher(w, Qt::Key_Up, 2);
        QTest::mouseClick(w.SbOk(), Qt::LeftButton);
    });
    EXPECT_EQ(f.CardSt().Lab_Alg, CardCipher::Rijndael);
    EXPECT_FALSE(f.session.IsModified());

    RunSetting(f, [&](TFrmSetting& w) {
        ChooseCipher(w, Qt::Key_Down, 2);
        QTest::mouseClick(w.SbClose(), Qt::LeftButton);
    });
    EXPECT_EQ(f.CardSt().Lab_Alg, CardCipher::Blowfish);
    EXPECT_TRUE(f.session.IsModified());
}

TEST(CardSecurity, KeyRoundsShownClampedAsTheConfigurationSetsThem)
{
    CardUi f;
    const struct {
        const char* archive;
        const char* password;
        const char* standard;
        const char* spin1;
        const char* spin2;
        const char* stand;
        const char* total;
    } cases[] = {
        // The round values are shown after a blank, and the formula shows them as they stand.
        {"3000", "200", "20", " 3000", " 200", "20", "7000"},
        {"2999", "5000", "50", " 3000", " 5000", "50", "253000"},
        {"500000", "199", "0", " 500000", " 200", "20", "504000"},
        {"500001", "5001", "51", " 3000", " 200", "20", "7000"},
    };
    for (const auto& c : cases) {
        SetKey(f.config, QStringLiteral("NorvArchiveRound"), QString::fromLatin1(c.archive));
        SetKey(f.config, QStringLiteral("NorvPasswRound"), QString::fromLatin1(c.password));
        SetKey(f.config, QStringLiteral("NorvStandardArchive"), QString::fromLatin1(c.standard));
        RunSetting(f, [&](TFrmSetting& w) {
            EXPECT_EQ(w.LabSpin1()->text(), QString::fromLatin1(c.spin1)) << c.archive;
            EXPECT_EQ(w.LabSpin2()->text(), QString::fromLatin1(c.spin2)) << c.password;
            EXPECT_EQ(w.LabStand()->text(), QString::fromLatin1(c.stand)) << c.standard;
            EXPECT_EQ(w.LabRound()->text(), QString::fromLatin1(c.total));
            EXPECT_EQ(w.Label13()->text(), QStringLiteral("%1 + (%2 x %3)").arg(c.spin1, c.spin2, c.stand));
        });
    }
}

TEST(CardSecurity, AntiBruteForceStringIsRegeneratedAndSavedAtEveryHide)
{
    CardUi f;
    QString made;
    RunSetting(f, [&](TFrmSetting& w) {
        // The template's string with one blank in front.
        EXPECT_EQ(w.LabString()->text(),
                  QStringLiteral(" Qm7}tR2~vX9!hL4$wK8-zN3\u00abpB6\u00bbcF1\u00bcyJ5}gD0~sT7!nV2$bH9-eWuk"));
        QTest::mouseClick(w.Sbanti(), Qt::LeftButton);
        made = w.LabString()->text();
    });
    ASSERT_TRUE(made.startsWith(QLatin1Char(' ')));
    EXPECT_GE(made.size(), 22);
    EXPECT_LE(made.size(), 64);
    f.config.LoadListConf();
    EXPECT_EQ(f.config.ListConf.at(AntiBruteForceString::kLine),
              QStringLiteral("NorvStringAntiBruteForceAttack = ") + made); // two blanks after "="
    RunSetting(f, [&](TFrmSetting& w) { EXPECT_EQ(w.LabString()->text(), made); });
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
